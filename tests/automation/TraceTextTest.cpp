/*
 * Checks that text with broken UTF-8 still gives valid JSON lines, first by dumping single strings
 * and then through a whole game run fed by a local leaderboard server. Both tests expect the same
 * count of replacement characters, so a change to the repair rule shows up in each.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "automation/Json.h"
#include "e2e/HubRunSupport.h"
#include "helpers/LoopbackServers.h"

namespace {

std::string dumped(const std::string& text) {
  automation::Json line = automation::Json::object();
  line["nick"] = text;
  return line.dump();
}

// The UTF-8 bytes of U+FFFD, the replacement character.
const std::string REPLACEMENT = "\xEF\xBF\xBD";

}  // namespace

TEST(TraceText, BrokenUtf8BecomesOneReplacementPerBrokenSequence) {
  struct Case {
    const char* what;
    // A valid start cut short counts once: E2 82 gives one replacement. Where the second byte
    // already rules the sequence out, each byte counts: E0 80 AF gives three. The literal "a\x80"
    // "b" is split because a hex escape would take the b as another digit.
    std::string raw;
    std::string expected;
  } cases[] = {
      {"valid text in four widths", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a lone continuation byte", "a\x80" "b", "a" + REPLACEMENT + "b"},
      {"bytes that never start a sequence", "\xFF\xFE", REPLACEMENT + REPLACEMENT},
      {"an overlong slash", "\xC0\xAF", REPLACEMENT + REPLACEMENT},
      {"an overlong three-byte form", "\xE0\x80\xAF", REPLACEMENT + REPLACEMENT + REPLACEMENT},
      {"a surrogate", "\xED\xA0\x80", REPLACEMENT + REPLACEMENT + REPLACEMENT},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", REPLACEMENT + REPLACEMENT + REPLACEMENT + REPLACEMENT},
      {"a sequence cut short by the end", "ok\xE2\x82", "ok" + REPLACEMENT},
      {"a sequence cut short by a quote", "\xF0\x9F\"", REPLACEMENT + "\\\""},
      {"control characters stay escaped", "a\x01\n", "a\\u0001\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = dumped(c.raw);
    EXPECT_EQ(line, "{\"nick\":\"" + c.expected + "\"}");
    // A strict reader takes the line (it refuses invalid UTF-8).
    EXPECT_TRUE(nlohmann::json::accept(line));
  }
}

TEST(TraceText, AHostileNickFromTheLeaderboardLeavesEveryTraceLineValid) {
  // %FF, %C0%AF and a cut sequence in the nicks, as a hostile service could send them.
  testing_support::CannedHttpServer board(
      hub_test::formReply("success=true&nick=%FFAnna%C0%AF%2CBo%E2%82&score=1%2C2&character=0%2C1&ranking=1%2C2"));
  hub_test::HubRun run;
  run.paced = true;
  run.seed = hub_test::bestScore(15230, 1);
  // Points the game at the local server, whose reply carries the broken nicks.
  run.extraArgs = {"--ranking-url", board.baseUrl()};
  // play() parses every line with a reader that refuses invalid UTF-8.
  run.play("5 tap @btnRanking\n7 tap @txtEmail\n8 text runner@example.org\n10 tap @btnCancel\n", 60);

  const nlohmann::json& rows = run.last()["select"]["ranking"];
  ASSERT_EQ(rows.size(), 2u) << run.last().dump();
  // FF gives one replacement before the name, and C0 AF gives two after it. The %2C that follows
  // is the comma between the nicks, and it must still separate them after the broken bytes.
  EXPECT_EQ(rows[0]["nick"], REPLACEMENT + "Anna" + REPLACEMENT + REPLACEMENT);
  EXPECT_EQ(rows[1]["nick"], "Bo" + REPLACEMENT);
}
