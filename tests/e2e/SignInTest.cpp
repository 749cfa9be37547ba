/*
 * Plays the sign-in popup through scripted input: HubRun takes frame-numbered taps and texts, and
 * the tests check the JSON state it recorded for chosen frames. Each test seeds a best score and
 * sets its options before play(), and reads at(n) or last() after it. The refused sign-ins need no
 * leaderboard; the other two tests start a server first and hand its address to the game.
 */
#include <gtest/gtest.h>

#include "Screens/PopupSendRanking.h"
#include "e2e/HubRunSupport.h"
#include "helpers/LoopbackServers.h"

using hub_test::HubRun;
using nlohmann::json;

namespace {

using Popups = std::vector<std::string>;
std::vector<std::string> popups(const json& frame) { return frame["popups"].get<std::vector<std::string>>(); }

// Opens the sign-in from the ranking toggle and types the three fields.
std::string signInScript(const std::string& email, const std::string& password, const std::string& nick) {
  // Each line starts with the frame it is due in. A text comes one frame after the tap that picks
  // its field, and the last is due in frame 12, so callers append lines from 14 on.
  return "5 tap @btnRanking\n"
         "7 tap @txtEmail\n8 text " + email + "\n"
         "9 tap @txtPass\n10 text " + password + "\n"
         "11 tap @txtNick\n12 text " + nick + "\n";
}

std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t found = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++found;
  return found;
}

}  // namespace

TEST(SignIn, ChecksRunInTheirOrderAndTheFieldsComeBackWithTheirText) {
  // Two rows break several checks at once to show which answers first: "zq" with "R" is told about
  // the password, not the nick. The last nick is eight bytes but two characters and gets the same
  // message as "Ru", so its length is not counted in bytes.
  struct Case {
    const char* email;
    const char* password;
    const char* nick;
    const std::string& message;
  } cases[] = {
      {"", "", "", PopupSendRanking::MSG_EMAIL},
      {"runner+1@example.org", "zqxw", "Runner", PopupSendRanking::MSG_EMAIL},
      {"runner@example.org", "zq", "R", PopupSendRanking::MSG_PASSWORD},
      {"runner@example.org", "zqx", "Ru", PopupSendRanking::MSG_NICK},
      // Refused by the leaderboard service, so refused here too.
      {"runner@example.org", "zqx", "Run,ner", PopupSendRanking::MSG_NICK_COMMA},
      {"runner@example.org", "zqx", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", PopupSendRanking::MSG_NICK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.email) + " / " + c.nick);
    HubRun run;
    run.seed = hub_test::bestScore(15230, 1);
    run.play(signInScript(c.email, c.password, c.nick) +
                 "14 tap @btnSend\n"
                 "16 tap @txtEmail\n"  // the fields left the overlay while the message covers them
                 "18 tap @btnOk\n"
                 "20 tap @txtEmail\n",
             22);

    EXPECT_EQ(popups(run.at(13)), Popups{"PopupSendRanking"});
    EXPECT_FALSE(run.at(13).contains("message"));
    EXPECT_EQ(run.at(14)["message"], c.message);
    EXPECT_EQ(popups(run.at(16)), (Popups{"PopupSendRanking", "PopupMessage"}));
    EXPECT_FALSE(run.at(18).contains("message"));
    EXPECT_EQ(popups(run.last()), Popups{"PopupSendRanking"});
    // The one miss is the tap of frame 16. None would mean the field was still reachable under the
    // message, two that the tap of frame 20 did not find it again.
    EXPECT_EQ(count(run.result.errorOutput, "no visible object named 'txtEmail'"), 1u) << run.result.errorOutput;
    // What was typed reaches neither the trace nor the debug output.
    const std::string traced = testing_support::readFile(run.dir / "trace.jsonl");
    // An empty password is found in any text and two letters may turn up by chance, so shorter
    // ones are not searched for.
    if (std::string(c.password).size() >= 3) {
      EXPECT_EQ(traced.find(c.password), std::string::npos);
      EXPECT_EQ(run.result.errorOutput.find(c.password), std::string::npos);
    }
  }
}

TEST(SignIn, CancelWithTheRankingToggleSelectedRequestsTheLeaderboard) {
  struct Case {
    // Form-encoded: %2C is a comma, which parts the values of the rows within one field, so the
    // first reply holds two rows.
    std::string reply;
    std::vector<std::string> nicks;
    const char* message;
  } cases[] = {
      {"success=true&nick=Anna%2CBobby&score=42100%2C31050&character=1%2C7&ranking=1%2C2", {"Anna", "Bobby"}, nullptr},
      {"success=passFailed", {}, "Wrong Password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    testing_support::CannedHttpServer board(hub_test::formReply(c.reply));
    HubRun run;
    run.paced = true;
    run.seed = hub_test::bestScore(15230, 1);
    run.extraArgs = {"--ranking-url", board.baseUrl()};
    // Send is not tapped and just the email is filled in, so the request counted below comes from
    // Cancel.
    run.play("5 tap @btnRanking\n7 tap @txtEmail\n8 text runner@example.org\n10 tap @btnCancel\n", 60);

    EXPECT_EQ(popups(run.at(9)), Popups{"PopupSendRanking"});
    EXPECT_EQ(board.requestsSeen(), 1);
    const json& hub = run.last()["select"];
    EXPECT_EQ(hub["btnRanking"], 0);
    if (c.message) {
      EXPECT_EQ(run.last()["message"], c.message);
      EXPECT_EQ(popups(run.last()), Popups{"PopupMessage"});
      EXPECT_EQ(hub["bestScore"].size(), 1u);  // the panel keeps its rows
      EXPECT_TRUE(hub["ranking"].empty());
      continue;
    }
    EXPECT_TRUE(popups(run.last()).empty());
    ASSERT_EQ(hub["ranking"].size(), c.nicks.size());
    EXPECT_TRUE(hub["bestScore"].empty());
    for (std::size_t i = 0; i < c.nicks.size(); ++i) {
      EXPECT_EQ(hub["ranking"][i]["nick"], c.nicks[i]);
      EXPECT_EQ(hub["ranking"][i]["ranking"], std::to_string(i + 1));
      // Rows lie 32 apart, starting at 140: the second is at 172.
      EXPECT_EQ(hub["ranking"][i]["y"], 140 + 32 * static_cast<int>(i));
    }
    EXPECT_EQ(hub["ranking"][1]["face"], 0);  // a hero id beyond the heroes shows the first face
  }
}

TEST(SignIn, ACompleteSignInSendsTheBestScoreToTheLeaderboardAndItsRowsAppear) {
  testing_support::TempDir serviceDir;
  testing_support::RankingServiceProcess service(serviceDir / "ranking.sqlite3");
  ASSERT_TRUE(service.isRunning());
  HubRun run;
  run.paced = true;
  run.seed = hub_test::bestScore(15230, 1);
  run.extraArgs = {"--ranking-url", service.baseUrl()};
  run.play(signInScript("runner@example.org", "zqx-Secret", "Runner") + "14 tap @btnSend\n", 150);

  // The popup is gone in the frame of the tap itself, while the rows are looked for in the last
  // frame, which gives the service time to answer.
  EXPECT_TRUE(popups(run.at(14)).empty());
  EXPECT_FALSE(run.at(14).contains("message"));
  const json& rows = run.last()["select"]["ranking"];
  ASSERT_EQ(rows.size(), 1u) << run.last().dump();
  EXPECT_EQ(rows[0]["nick"], "Runner");
  EXPECT_EQ(rows[0]["score"], "15230");
  EXPECT_EQ(rows[0]["ranking"], "1");
  EXPECT_EQ(rows[0]["face"], 1);
  EXPECT_EQ(testing_support::readFile(run.dir / "trace.jsonl").find("zqx-Secret"), std::string::npos);
}
