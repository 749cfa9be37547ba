#pragma once
#include <string>
#include <string_view>
#include <vector>

// Reads a block of level cells written the way the level designer writes them: cells from left to
// right separated by commas, each a ground letter, an optional "+obstacle" and an optional item
// arrangement id, with an optional repeat count in front ("2×G 200" or "2x G 200").
//
//   ground:    G plain, L left of a hole, R right of a hole (the stage's own pieces),
//              S, M, B a small, mid or big hole
//   obstacle:  pc, mon, shelf, book (office), ts, tm, tb (small, mid, big tree)
//   items:     an arrangement id of ScrollBlock; none written means no items
class BlockNotation {
 public:
  // The ground pieces that G, L and R stand for.
  struct StageGrounds {
    unsigned plain;
    unsigned leftHole;
    unsigned rightHole;
  };
  struct Cell {
    unsigned ground;
    unsigned obstacle;
    unsigned arrangement;
    bool operator==(const Cell&) const = default;
  };
  struct Result {
    std::vector<Cell> cells;
    // Empty when the whole text was read; otherwise which cell is wrong and why.
    std::string error;
    bool ok() const { return error.empty(); }
  };

  static Result parse(std::string_view text, const StageGrounds& grounds);

 private:
  static constexpr std::string_view TIMES_SIGN = "\u00d7";
  static constexpr unsigned MAX_REPEAT = 100;

  class Reader;
};
