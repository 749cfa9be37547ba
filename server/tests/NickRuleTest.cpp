#include <gtest/gtest.h>

#include "protocol/NickRule.h"

namespace protocol {
namespace {

TEST(NickRuleTest, VisibleCharactersAreCountedAsAReaderSeesThem) {
  using Verdict = NickRule::Verdict;
  struct Case {
    const char* label;
    const char* nick;
    Verdict verdict;
  };
  const Case cases[] = {
      {"plain", "Anna", Verdict::ACCEPTED},
      {"spaces between", "Big Run&Co", Verdict::ACCEPTED},
      {"accented, precomposed", "Zo\u00EB", Verdict::ACCEPTED},
      {"accents as combining marks: three clusters", "e\u0301e\u0301e\u0301", Verdict::ACCEPTED},
      {"one letter under three marks", "e\u0301\u0301\u0301", Verdict::TOO_SHORT},
      {"emoji", "\U0001F44D\U0001F44D\U0001F44D", Verdict::ACCEPTED},
      {"emoji with a variation selector", "\u2764\uFE0F\u2764\uFE0F\u2764\uFE0F", Verdict::ACCEPTED},
      {"CJK", "\u6771\u4EAC\u90FD", Verdict::ACCEPTED},
      {"two flags: one cluster per pair of regional indicators", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", Verdict::TOO_SHORT},
      {"three flags", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9", Verdict::ACCEPTED},
      {"skin tones join their emoji", "\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD", Verdict::TOO_SHORT},
      {"Hangul syllables built from jamo", "\u1100\u1161\u11A8\u1100\u1161", Verdict::TOO_SHORT},
      {"keycaps", "1\uFE0F\u20E32\uFE0F\u20E33\uFE0F\u20E3", Verdict::ACCEPTED},
      {"a no-break space counts as space", "a\u00A0b", Verdict::TOO_SHORT},
      {"a tab is a control character", "ab\tc", Verdict::INVISIBLE_CHARACTER},
      {"two letters", "Bo", Verdict::TOO_SHORT},
      {"two letters and a space", "B o", Verdict::TOO_SHORT},
      {"only spaces", "     ", Verdict::TOO_SHORT},
      {"ideographic spaces", "\u3000\u3000\u3000", Verdict::TOO_SHORT},
      {"empty", "", Verdict::TOO_SHORT},
      {"zero-width spaces", "A\u200BB\u200BC", Verdict::INVISIBLE_CHARACTER},
      {"zero-width joiner", "Ann\u200Da", Verdict::INVISIBLE_CHARACTER},
      {"bidi override", "\u202Eanna", Verdict::INVISIBLE_CHARACTER},
      {"bidi isolate", "anna\u2066", Verdict::INVISIBLE_CHARACTER},
      {"Hangul fillers", "\u3164\u3164\u3164", Verdict::INVISIBLE_CHARACTER},
      {"tag characters", "abc\U000E0041", Verdict::INVISIBLE_CHARACTER},
      {"soft hyphen", "an\u00ADna", Verdict::INVISIBLE_CHARACTER},
      {"NUL", "abc\0", Verdict::ACCEPTED},  // a C string ends before it; the next case holds one
      {"control character", "abc\x01", Verdict::INVISIBLE_CHARACTER},
      {"C1 control", "abc\u0085", Verdict::INVISIBLE_CHARACTER},
      {"line separator", "abc\u2028", Verdict::INVISIBLE_CHARACTER},
      {"private use", "\uE000bcd", Verdict::INVISIBLE_CHARACTER},
      {"unassigned", "abc\U0003FFFD", Verdict::INVISIBLE_CHARACTER},
      {"comma", "a,b,c", Verdict::COMMA},
      {"twenty characters", "abcdefghijklmnopqrst", Verdict::ACCEPTED},
      {"twenty-one characters", "abcdefghijklmnopqrstu", Verdict::TOO_LONG},
      {"broken UTF-8", "Bo\xFF", Verdict::NOT_UTF8},
      {"overlong UTF-8", "ab\xC0\xAF", Verdict::NOT_UTF8},
      {"UTF-8 surrogate", "ab\xED\xA0\x80", Verdict::NOT_UTF8},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(NickRule::check(testCase.nick), testCase.verdict) << testCase.label;
  }
  EXPECT_EQ(NickRule::check(std::string_view("ab\0c", 4)), NickRule::Verdict::INVISIBLE_CHARACTER) << "inner NUL";
}

}  // namespace
}  // namespace protocol
