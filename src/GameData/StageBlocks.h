#pragma once
#include <span>
#include <string_view>

// The level content: every block of both stages in the block notation of BlockNotation, one line
// each, so a block can be checked against its design row at a glance.
class StageBlocks {
 public:
  enum class Role { START, CONTENT, END };

  struct Definition {
    std::string_view name;
    unsigned stage;
    Role role;
    std::string_view cells;
    // An end block's cells in a hard list (its health cell is the big item there).
    std::string_view hardCells = {};
  };

  // Content blocks per difficulty and stage.
  static constexpr unsigned BLOCKS_PER_DIFFICULTY = 5;

  // Start, content in index order, end; office first, then florest.
  static std::span<const Definition> all();
  static const Definition* find(std::string_view name);
};
