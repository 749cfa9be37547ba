/*
 * Feeds decoded forms straight to the request parser, with no server or store, and checks which
 * are accepted and which field is named when one is refused. Most cases start from the valid form
 * of validSend() and change one field through withField(), so a refusal can be traced to that
 * field. The later tests look at the values an accepted request carries, at repeated or unknown
 * fields, and at the looser address rule for a fetch.
 */
#include <gtest/gtest.h>

#include <optional>

#include "RankingRequestParser.h"
#include "TestSupport.h"

namespace ranking {
namespace {

using platform::FormFields;

// The baseline must be acceptable in each field. If one of them became invalid, the accepted rows
// of the table would fail, and refused rows could name the wrong field.
FormFields validSend() { return test::sendFields("runner@example.com", "secret", "Runner", 1234, 2, 3); }

// The send with one field set to a value (or removed, when value is empty).
FormFields withField(FormFields fields, const std::string& name, std::optional<std::string> value) {
  // Removes each occurrence before adding the new value, so the field never appears twice, which
  // the parser would refuse for a different reason. The new value goes to the end, so the cases
  // also rely on field order not mattering.
  std::erase_if(fields, [&](const auto& field) { return field.first == name; });
  if (value) fields.emplace_back(name, *value);
  return fields;
}

struct FieldCase {
  // The field changed in the valid send, and also the name the parser must report when it refuses
  // the form.
  const char* field;
  std::optional<std::string> value;  // nothing: the field is left out
  bool accepted;
};

std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(RankingRequestParserTest, SendFieldLimits) {
  // 64 is the longest local part accepted and 63 the longest domain label; the table tries one
  // more of each in a short address, so that the total length cannot be the cause.
  const std::string longLocal = repeated("a", 64);
  const std::string label63 = repeated("d", 63);
  // 64 + 1 + 63 + 1 + 63 + 1 + 57 + 4 = 254 characters.
  const std::string email254 = longLocal + "@" + label63 + "." + label63 + "." + repeated("e", 57) + ".com";
  // Limits are tried on both sides. Adding "m" to the 254-character address makes the ending
  // "comm", still all letters, so only the length can refuse it. Twenty euro signs take 60 bytes
  // yet pass as a nick, because characters are counted. Nicks refuse the comma, which separates
  // them in the board reply, while passwords may hold it. Literals such as "\x7F" "b" are split
  // because b is a hex digit and would be read into the escape, and the nick with a zero byte
  // needs its explicit length or it would end there.
  const FieldCase cases[] = {
      {"userId", "a@b.co", true},
      {"userId", "first.last_1-x@mail.example.org", true},
      {"userId", "tag+box@example.com", true},
      {"userId", "x@sub_domain.example.info", true},
      {"userId", email254, true},
      {"userId", email254 + "m", false},
      {"userId", repeated("a", 65) + "@example.com", false},
      {"userId", "a@" + repeated("d", 64) + ".com", false},
      {"userId", "", false},
      {"userId", std::nullopt, false},
      {"userId", "no-at-sign.example.com", false},
      {"userId", "two@at@example.com", false},
      {"userId", "@example.com", false},
      {"userId", ".dot@example.com", false},
      {"userId", "user@localhost", false},
      {"userId", "user@example.c", false},
      {"userId", "user@example.c0m", false},
      {"userId", "user@example..com", false},
      {"userId", "user@-.com", true},  // the game's sign-in form takes it, so the service does too
      {"userId", "us er@example.com", false},
      {"userId", "user@exa mple.com", false},
      {"userId", "us,er@example.com", false},
      {"userId", "j\xC3\xB6rg@example.com", false},
      {"userId", "user@example.com\n", false},

      {"userPass", "abc", true},
      {"userPass", "ab", false},
      {"userPass", "", false},
      {"userPass", std::nullopt, false},
      {"userPass", repeated("p", 128), true},
      {"userPass", repeated("p", 129), false},
      {"userPass", repeated("\xC3\xB6", 128), true},  // characters are counted, not bytes
      {"userPass", "\xC3\xB6\xC3\xB6", false},
      {"userPass", "pa ss,&=%", true},
      {"userPass", "ab\xFF", false},

      {"userNick", "Bob", true},
      {"userNick", "Bo", false},
      {"userNick", std::nullopt, false},
      {"userNick", repeated("n", 20), true},
      {"userNick", repeated("n", 21), false},
      {"userNick", repeated("\xE2\x82\xAC", 20), true},
      {"userNick", "Big Run", true},
      {"userNick", "J\xC3\xB6rg", true},
      {"userNick", "a&b=c+d%", true},
      {"userNick", "Bo,b", false},
      {"userNick", "Bo\tb", false},
      {"userNick", "Bob\n", false},
      {"userNick", std::string("Bo\0b", 4), false},
      {"userNick", "Bo\x7F" "b", false},
      {"userNick", "Bo\xC2\x85" "b", false},          // C1 control
      {"userNick", "Bo\xC3" "b", false},              // cut sequence
      {"userNick", "Bo\xC0\xAF" "b", false},          // overlong
      {"userNick", "Bo\xED\xA0\x80" "b", false},      // surrogate
      {"userNick", "Bo\xF4\x90\x80\x80", false},      // past U+10FFFF

      {"score", "0", true},
      {"score", "1000000000", true},
      {"score", "1000000001", false},
      {"score", "99999999999", false},
      {"score", "-1", false},
      {"score", "+5", false},
      {"score", " 5", false},
      {"score", "5 ", false},
      {"score", "1e3", false},
      {"score", "12.5", false},
      {"score", "0x10", false},
      {"score", "", false},
      {"score", std::nullopt, false},

      {"charName", "0", true},
      {"charName", "3", true},
      {"charName", "4", false},
      {"charName", "Quib", false},
      {"charName", std::nullopt, false},
      {"charLvl", "4", true},
      {"charLvl", "5", false},
      {"charLvl", std::nullopt, false},
      {"petName", "0", true},
      {"petName", "1", false},
      {"petName", std::nullopt, false},
      {"petLvl", "4", true},
      {"petLvl", "5", false},
      {"petLvl", std::nullopt, false},

      {"plataform", "android", true},
      {"plataform", "ios", true},
      {"plataform", "", false},
      {"plataform", "and roid", false},
      {"plataform", repeated("x", 17), false},
      {"plataform", std::nullopt, false},
  };
  for (const auto& testCase : cases) {
    // Starts from a fresh valid form each time, so no change carries over from one case to the
    // next.
    const auto result = RankingRequestParser::parse(withField(validSend(), testCase.field, testCase.value));
    const std::string shown = testCase.value ? "\"" + *testCase.value + "\"" : "(missing)";
    EXPECT_EQ(result.request.has_value(), testCase.accepted) << testCase.field << " = " << shown;
    if (!testCase.accepted) {
      // Checking the name as well as the refusal proves that the changed field caused it and not
      // some other rule.
      EXPECT_EQ(result.refusedField, testCase.field) << testCase.field << " = " << shown;
    }
  }
}

TEST(RankingRequestParserTest, SendCarriesCheckedValues) {
  // The address is sent in mixed case and expected back in lower case, so different spellings lead
  // to one account. The other values must come through unchanged.
  auto fields = withField(validSend(), "userId", "Runner@Example.COM");
  const auto result = RankingRequestParser::parse(fields);
  ASSERT_TRUE(result.request);
  // Throws if the parser chose the other request type, which fails the test as well.
  const auto& send = std::get<SendRanking>(*result.request);
  EXPECT_EQ(send.email, "runner@example.com");
  EXPECT_EQ(send.password, "secret");
  EXPECT_EQ(send.nick, "Runner");
  EXPECT_EQ(send.score, 1234u);
  EXPECT_EQ(send.hero, 2u);
  EXPECT_EQ(send.heroLevel, 3u);
  EXPECT_EQ(send.platform, "android");
}

TEST(RankingRequestParserTest, TypeAndRepeatedFields) {
  struct Case {
    const char* label;
    FormFields fields;
    bool accepted;
    const char* refusedField;
  };
  auto twice = validSend();
  // 99 is a valid score in itself, so only the repetition can be the reason for refusal.
  twice.emplace_back("score", "99");
  auto extra = validSend();
  extra.emplace_back("unknown", "ignored");
  const Case cases[] = {
      {"no type", withField(validSend(), "type", std::nullopt), false, "type"},
      {"unknown type", withField(validSend(), "type", "deleteRanking"), false, "type"},
      {"type in other case", withField(validSend(), "type", "SENDRANKING"), false, "type"},
      {"type given twice", [] {
         // The form already holds this type. A second one is refused even with the same value, so
         // the parser never has to choose between them.
         auto fields = test::fetchFields("");
         fields.emplace_back("type", "requestRanking");
         return fields;
       }(), false, "type"},
      {"score given twice", twice, false, "score"},
      {"fields the game does not send are ignored", extra, true, ""},
      {"empty form", {}, false, "type"},
  };
  for (const auto& testCase : cases) {
    const auto result = RankingRequestParser::parse(testCase.fields);
    EXPECT_EQ(result.request.has_value(), testCase.accepted) << testCase.label;
    // For accepted forms the expected name is empty, so this also checks that success leaves no
    // refused field behind.
    EXPECT_EQ(result.refusedField, testCase.refusedField) << testCase.label;
  }
}

TEST(RankingRequestParserTest, FetchTakesAnEmptyOrValidAddress) {
  struct Case {
    FormFields fields;
    // Keeps three outcomes apart: a normalised address, an accepted empty one, and nothing for a
    // refusal. An empty userId is a valid fetch, but a missing or repeated one is not.
    std::optional<std::string> viewer;  // nothing: refused
  };
  const Case cases[] = {
      {test::fetchFields("Viewer@Example.com"), "viewer@example.com"},
      {test::fetchFields(""), ""},
      {test::fetchFields("not-an-address"), std::nullopt},
      {{{"type", "requestRanking"}}, std::nullopt},
      {{{"type", "requestRanking"}, {"userId", ""}, {"userId", "a@b.co"}}, std::nullopt},
  };
  for (const auto& testCase : cases) {
    const auto result = RankingRequestParser::parse(testCase.fields);
    // Has to be an ASSERT: the next lines read the request whenever a viewer is expected, and it
    // would be empty on a mismatch.
    ASSERT_EQ(result.request.has_value(), testCase.viewer.has_value()) << platform::FormCodec::encode(testCase.fields);
    if (testCase.viewer) {
      EXPECT_EQ(std::get<RequestRanking>(*result.request).email, *testCase.viewer);
    } else {
      EXPECT_EQ(result.refusedField, "userId");
    }
  }
}

}  // namespace
}  // namespace ranking
