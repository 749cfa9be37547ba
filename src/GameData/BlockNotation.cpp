/*
 * Turns comma-separated level text into a flat list of cells, stopping at the first cell it cannot
 * read. The parse loop trims each piece and gives it to a fresh reader, which consumes the text
 * from the front. Its steps must run in the order count, ground, obstacle, arrangement, because
 * each starts where the previous one stopped. A failed step leaves a message in the reader, and
 * the loop turns that into the result's error.
 */
#include "GameData/BlockNotation.h"

#include <array>
#include <cctype>
#include <optional>

#include "Objects/ScrollBlock.h"

namespace {

using SB = ScrollBlock;

struct ObstacleWord {
  std::string_view word;
  unsigned id;
};

constexpr std::array<ObstacleWord, 7> OBSTACLE_WORDS{{
    {"pc", SB::OBJ_PC},
    {"mon", SB::OBJ_MONSTER},
    {"shelf", SB::OBJ_SHELF},
    {"book", SB::OBJ_BOOK},
    {"ts", SB::OBJ_TREE_SMALL},
    {"tm", SB::OBJ_TREE_MID},
    {"tb", SB::OBJ_TREE_BIG},
}};

// The result is a view into the same characters, so the caller's text must outlive it. The casts
// matter because isspace is undefined for negative char values, which bytes of "×" can be.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

// Reads one cell's text from left to right; the first problem found is kept in `problem`.
class BlockNotation::Reader {
 public:
  explicit Reader(std::string_view text) : rest(text) {}

  std::string problem;

  // "3×" or "3x" in front of a cell; 1 when there is none.
  unsigned repeatCount() {
    if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest.front()))) return 1;
    std::string_view saved = rest;
    unsigned count = number().value_or(0);
    skipSpaces();
    if (rest.starts_with(TIMES_SIGN)) {
      // In UTF-8 the sign is longer than one byte, so its full size is removed.
      rest.remove_prefix(TIMES_SIGN.size());
    } else if (rest.starts_with('x')) {
      rest.remove_prefix(1);
    } else {
      rest = saved;
      fail("a count must be followed by \u00d7");
      return 0;
    }
    if (count == 0 || count > MAX_REPEAT) fail("a count must be 1 to " + std::to_string(MAX_REPEAT));
    skipSpaces();
    return count;
  }

  std::optional<unsigned> ground(const StageGrounds& grounds) {
    if (rest.empty()) return fail("missing ground (G, L, R, S, M or B)");
    const char letter = rest.front();
    rest.remove_prefix(1);
    // Refuses "G200" and "Gx", while "G 200" and "G+pc" pass because a space or '+' ends the
    // letter.
    if (!rest.empty() && std::isalnum(static_cast<unsigned char>(rest.front()))) {
      return fail("ground must be one letter: G, L, R, S, M or B");
    }
    switch (letter) {
      case 'G': return grounds.plain;
      case 'L': return grounds.leftHole;
      case 'R': return grounds.rightHole;
      case 'S': return SB::HOLE_SMALL;
      case 'M': return SB::HOLE_MID;
      case 'B': return SB::HOLE_BIG;
      default: return fail(std::string("unknown ground '") + letter + "' (G, L, R, S, M or B)");
    }
  }

  std::optional<unsigned> obstacle() {
    skipSpaces();
    // No '+' is a valid cell: the returned id still counts as a value, so parsing goes on to the
    // arrangement.
    if (!rest.starts_with('+')) return SB::OBJ_NO;
    rest.remove_prefix(1);
    skipSpaces();
    std::size_t length = 0;
    while (length < rest.size() && std::isalpha(static_cast<unsigned char>(rest[length]))) ++length;
    const std::string_view word = rest.substr(0, length);
    rest.remove_prefix(length);
    for (const ObstacleWord& known : OBSTACLE_WORDS) {
      // The whole word must match, in lower case: "t" or "PC" is unknown.
      if (known.word == word) return known.id;
    }
    return fail(word.empty() ? "missing obstacle after '+'" : "unknown obstacle '" + std::string(word) + "'");
  }

  std::optional<unsigned> arrangement() {
    skipSpaces();
    if (rest.empty()) return SB::ITEM_NO;
    auto id = number();
    if (!id) return fail("unexpected '" + std::string(rest) + "'");
    if (!SB::isArrangement(*id)) return fail("unknown item arrangement " + std::to_string(*id));
    skipSpaces();
    if (!rest.empty()) return fail("unexpected '" + std::string(rest) + "' after the items");
    return id;
  }

 private:
  std::string_view rest;

  // Returns an empty optional so that a step can record its problem and stop in one statement.
  std::optional<unsigned> fail(std::string message) {
    if (problem.empty()) problem = std::move(message);
    return std::nullopt;
  }
  void skipSpaces() { rest = trim(rest); }
  std::optional<unsigned> number() {
    std::size_t length = 0;
    unsigned value = 0;
    // Six digits at most keep the value within 999999, so it cannot overflow. Further digits stay
    // in the text and are refused by the caller: "1234567" leaves "7".
    while (length < rest.size() && std::isdigit(static_cast<unsigned char>(rest[length])) && length < 6) {
      value = value * 10 + static_cast<unsigned>(rest[length] - '0');
      ++length;
    }
    if (length == 0) return std::nullopt;
    rest.remove_prefix(length);
    return value;
  }
};

BlockNotation::Result BlockNotation::parse(std::string_view text, const StageGrounds& grounds) {
  Result result;
  unsigned cellNumber = 0;
  std::string_view remaining = text;
  while (result.ok()) {
    const std::size_t comma = remaining.find(',');
    const std::string_view cellText = trim(remaining.substr(0, comma));
    ++cellNumber;

    Reader reader(cellText);
    const unsigned count = reader.repeatCount();
    auto ground = reader.problem.empty() ? reader.ground(grounds) : std::nullopt;
    auto obstacle = ground ? reader.obstacle() : std::nullopt;
    auto arrangement = obstacle ? reader.arrangement() : std::nullopt;
    // Replaces the missing-ground message. Empty text and a trailing comma both end up here: "G,"
    // fails at cell 2.
    if (cellText.empty()) reader.problem = "empty cell";

    if (!reader.problem.empty()) {
      result.error = "cell " + std::to_string(cellNumber) + " \"" + std::string(cellText) + "\": " + reader.problem;
      // A failed text yields no cells, not even those read before the bad one.
      result.cells.clear();
      break;
    }
    // With no problem recorded, all three optionals hold values. "2×G 200" appends two equal
    // cells.
    result.cells.insert(result.cells.end(), count, Cell{*ground, *obstacle, *arrangement});

    if (comma == std::string_view::npos) break;
    remaining.remove_prefix(comma + 1);
  }
  return result;
}
