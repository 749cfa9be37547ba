#pragma once
#include <cstddef>
#include <string_view>

namespace protocol {

// What a leaderboard nick must be, for the service and for the game's sign-in form alike: UTF-8
// of at most MAX_CODE_POINTS characters without a comma (the board joins nicks with commas),
// showing at least MIN_VISIBLE characters as a reader sees them (grapheme clusters that are not
// white space), and holding nothing that shows nothing or reorders text: no control, format
// (zero-width, bidi overrides), private-use, unassigned or otherwise ignorable characters.
class NickRule {
 public:
  static constexpr std::size_t MIN_VISIBLE = 3;
  static constexpr std::size_t MAX_CODE_POINTS = 20;

  enum class Verdict { ACCEPTED, NOT_UTF8, COMMA, INVISIBLE_CHARACTER, TOO_SHORT, TOO_LONG };

  static Verdict check(std::string_view utf8);
  static bool accepts(std::string_view utf8) { return check(utf8) == Verdict::ACCEPTED; }
};

}  // namespace protocol
