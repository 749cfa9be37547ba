#include <gtest/gtest.h>

#include "Screens/PopupSendRanking.h"
#include "util/TextLength.h"

TEST(SignInRules, CheckEmailAcceptsOnlyTheWholeTextInItsForm) {
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {
      {"runner@example.org", true},
      {"Run.ner_1-x@mail.Example.co.uk", true},
      {"a@b.cd", true},
      {"a@b.info", true},
      {"9@9.ab", true},
      {"a@b..com", true},  // a label may hold full stops of its own
      {"", false},
      {".runner@example.org", false},   // first character not a letter or digit
      {"_runner@example.org", false},
      {"runner+1@example.org", false},  // plus sign
      {"runner@localhost", false},      // no full stop after the at sign
      {"runner@example.c", false},      // last label too short
      {"runner@example.museum", false}, // too long
      {"runner@example.c0m", false},    // a digit in the last label
      {"runner@example.org.", false},
      {"runner@.example.org", false},
      {"runner@@example.org", false},
      {"run@ner@example.org", false},
      {"runner@exa mple.org", false},
      {" runner@example.org", false},
      {"runner@example.org ", false},
      {"r\xC3\xBCnner@example.org", false},  // a letter outside ASCII
      {"runner@example.\xC3\xA9u", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PopupSendRanking::checkEmail(c.text), c.accepted) << c.text;
}

TEST(SignInRules, TheFirstFailingCheckDecidesTheMessage) {
  using P = PopupSendRanking;
  const std::string smile = "\xF0\x9F\x98\x80";  // one character, two 16-bit units
  struct Case {
    std::string email, password, nick;
    std::optional<std::string> message;
  } cases[] = {
      {"", "", "", P::MSG_EMAIL},
      {"bad", "x", "y", P::MSG_EMAIL},
      {"runner@example.org", "ab", "", P::MSG_PASSWORD},
      {"runner@example.org", "abc", "ab", P::MSG_NICK},
      {"runner@example.org", "abc", "abc", std::nullopt},  // three each pass
      // Counted in 16-bit units two such characters pass the length checks; the service counts
      // characters and refuses them, and so does the form.
      {"runner@example.org", smile + smile, "ab", P::MSG_NICK},
      {"runner@example.org", smile + smile, "abc", P::MSG_PASSWORD},
      {"runner@example.org", "abc", smile + smile, P::MSG_NICK},
      {"runner@example.org", "abc", smile + smile + smile, std::nullopt},
      {"runner@example.org", "abc", "a,bc", P::MSG_NICK_COMMA},
      // What the service refuses as not visible gets the nick message at once.
      {"runner@example.org", "abc", "a\u200Bb\u200Bc", P::MSG_NICK},
      {"runner@example.org", "abc", "\u202Eabc", P::MSG_NICK},
      {"runner@example.org", "abc", "\u3164\u3164\u3164", P::MSG_NICK},
      {"runner@example.org", "abc", "a  b", P::MSG_NICK},
      {"runner@example.org", "abc", "e\u0301\u0301\u0301", P::MSG_NICK},
      {"runner@example.org", "abc", "Zo\u00EB", std::nullopt},
      {"runner@example.org", std::string(128, 'p'), std::string(20, 'n'), std::nullopt},
      {"runner@example.org", std::string(129, 'p'), "abc", P::MSG_PASSWORD_LONG},
      {"runner@example.org", "abc", std::string(21, 'n'), P::MSG_NICK_LONG},
      // Addresses the form's check takes but the service would refuse; the address is checked
      // again only after the lengths, so a short password still says so first.
      {"runner@example..org", "ab", "abc", P::MSG_PASSWORD},
      {"runner@example..org", "abc", "abc", P::MSG_EMAIL},
      {std::string(64, 'r') + "@example.org", "abc", "abc", std::nullopt},
      {std::string(65, 'r') + "@example.org", "abc", "abc", P::MSG_EMAIL},
      {"runner@" + std::string(63, 'e') + ".org", "abc", "abc", std::nullopt},
      {"runner@" + std::string(64, 'e') + ".org", "abc", "abc", P::MSG_EMAIL},
      {"r@" + std::string(60, 'e') + "." + std::string(60, 'e') + "." + std::string(60, 'e') + "." +
           std::string(60, 'e') + "." + std::string(60, 'e') + ".org",
       "abc", "abc", P::MSG_EMAIL},  // 310 characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(P::validate(c.email, c.password, c.nick), c.message) << c.email << " / " << c.password << " / " << c.nick;
  }
}

TEST(SignInRules, TextLengthsCountCharactersAndSixteenBitUnits) {
  struct Case {
    std::string text;
    std::size_t characters, units16;
    bool control;
  } cases[] = {
      {"", 0, 0, false},
      {"abc", 3, 3, false},
      {"\xC3\xA9t\xC3\xA9", 3, 3, false},
      {"\xF0\x9F\x98\x80!", 2, 3, false},
      {"a\tb", 3, 3, true},
      {"a\xC2\x85", 2, 2, true},  // a C1 control
      {"a\xFF" "b", 2, 2, false},  // a byte that begins no character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextLength::characters(c.text), c.characters) << c.text;
    EXPECT_EQ(TextLength::units16(c.text), c.units16) << c.text;
    EXPECT_EQ(TextLength::hasControl(c.text), c.control) << c.text;
  }
}
