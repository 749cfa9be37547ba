/*
 * Runs GameData's ranking requests through the curl client against local servers: canned replies,
 * a port nobody listens on, or the real ranking service in its own process. The fixture installs
 * the client in the shared Platform and prepares an account with one best score. A test sets the
 * server, starts a request and pumps completions on its own thread until requestInProgress drops;
 * then it checks the rows, the sent flag and a CallbackLog. Requests refused before anything is
 * sent report during the call and need no pumping.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "GameData/GameData.h"
#include "helpers/GameProcess.h"
#include "helpers/LoopbackServers.h"
#include "platform/Platform.h"
#include "platform/net/curl/CurlHttpClient.h"
#include "platform/storage/CredentialStore.h"

using testing_support::CannedHttpServer;
using testing_support::RankingServiceProcess;
using testing_support::TempDir;

namespace {

struct CallbackLog {
  // Tells a callback that never ran from one that reported failure, since success starts as false
  // in both cases.
  int calls = 0;
  bool success = false;
  std::string message;
  // The returned function holds the address of this log, so the log must stay in place until the
  // request has ended.
  RankingRequests::Callback callback() {
    return [this](bool ok, const std::string& text) {
      ++calls;
      success = ok;
      message = text;
    };
  }
};

// An HTTP client that reports no network at all.
class OfflineClient final : public platform::HttpClient {
 public:
  bool hasNetworkAccess(const std::string&) override { return false; }
  // Reaching this means that the answer of hasNetworkAccess() was ignored, so the test fails at
  // once.
  std::optional<std::string> postForm(const std::string&, const std::string&, Completion) override {
    ADD_FAILURE() << "nothing may be sent without network access";
    return std::nullopt;
  }
  void deliverCompletions() override {}
};

struct RankingClientFixture : ::testing::Test {
  TempDir dir;
  platform::MemoryCredentialStore credentials;
  // Built in SetUp() rather than with the fixture, so the HTTP client is already installed by
  // then.
  std::unique_ptr<GameData> data;

  void SetUp() override {
    useClient(std::make_unique<platform::CurlHttpClient>(1000, 3000));
    data = std::make_unique<GameData>(dir.path(), credentials);
    data->settleCredentials();  // the account as the store knows it once protected storage answered
    data->userId = "runner@example.org";
    data->userPass = "s3cret-pass";
    data->userNick = "Runner";
    // The service test expects this score and hero back in the fetched row.
    Score best;
    best.score = 4321;
    best.charId = GameData::CHAR_VELMA;
    best.charLvl = 2;
    data->setScore(best);
  }
  void TearDown() override {
    // GameData goes first, while the client that may still carry its request is installed.
    data.reset();
    platform::Platform::get().setHttp(nullptr);
  }
  void useClient(std::unique_ptr<platform::HttpClient> client) { platform::Platform::get().setHttp(std::move(client)); }

  // Hands completions to the frame thread as the frame loop does, until the request has ended.
  void pumpUntilIdle() {
    // At most 400 turns of 25 ms, about 10 seconds, so a request that never ends fails the test
    // instead of hanging it.
    for (int i = 0; i < 400 && data->requestInProgress; ++i) {
      platform::Platform::get().http()->deliverCompletions();
      data->deliverCredentialAnswers();
      if (data->requestInProgress) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // A failed ASSERT returns from this helper only; the calling test goes on to its own checks.
    ASSERT_FALSE(data->requestInProgress) << "the request never ended";
  }

  // One fetch to a canned reply (or to a port where nothing listens), until it has ended.
  CallbackLog fetchFrom(bool serviceDown, const std::string& response, bool neverAnswer) {
    // Declared outside the branch so that the server lives until the fetch has ended.
    std::unique_ptr<CannedHttpServer> server;
    if (serviceDown) {
      data->setRankingServer("http://127.0.0.1:1");
    } else {
      server = std::make_unique<CannedHttpServer>(response, neverAnswer);
      data->setRankingServer(server->baseUrl());
    }
    CallbackLog log;
    data->loadRankingData(log.callback());
    // The callback writes into the local log, so the request has to be over before the log is
    // returned.
    pumpUntilIdle();
    return log;
  }
};

// Content-Length is counted from the body: "success=maybe" gives 13. The blank line after the
// headers is what separates them from the body.
std::string httpReply(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST_F(RankingClientFixture, SendThenFetchShowsTheRowOnTheRealService) {
  RankingServiceProcess service(dir / "board.sqlite3");
  ASSERT_TRUE(service.isRunning());
  data->setRankingServer(service.baseUrl());
  data->sendNewRankingData();
  // The send only starts here; its result arrives later, through the pumping below.
  EXPECT_TRUE(data->requestInProgress);
  pumpUntilIdle();
  EXPECT_TRUE(data->rankingSended);

  CallbackLog log;
  data->loadRankingData(log.callback());
  pumpUntilIdle();
  ASSERT_EQ(log.calls, 1);
  EXPECT_TRUE(log.success) << log.message;
  ASSERT_EQ(data->ranking.size(), 1u);
  EXPECT_EQ(data->ranking[0].getNick(), "Runner");
  EXPECT_EQ(data->ranking[0].getScore(), "4321");
  EXPECT_EQ(data->ranking[0].getRanking(), "1");
  EXPECT_EQ(data->ranking[0].getCharId(), GameData::CHAR_VELMA);
}

// The first send, to an empty board, is accepted with the original password, which gives the
// service something to refuse the second one against.
TEST_F(RankingClientFixture, WrongPasswordLeavesTheFlagOnSend) {
  RankingServiceProcess service(dir / "board.sqlite3");
  ASSERT_TRUE(service.isRunning());
  data->setRankingServer(service.baseUrl());
  data->sendNewRankingData();
  pumpUntilIdle();
  ASSERT_TRUE(data->rankingSended);

  // Still true from the accepted send, so it is cleared by hand; otherwise a refused send could
  // not be told from an accepted one.
  data->rankingSended = false;
  data->userPass = "not-the-password";
  CallbackLog sendLog;
  data->sendNewRankingData(sendLog.callback());
  pumpUntilIdle();
  EXPECT_FALSE(data->rankingSended);
  EXPECT_EQ(sendLog.calls, 0) << "a send's reply calls no callback";
}

TEST_F(RankingClientFixture, RefusedPasswordOnFetchSaysWrongPassword) {
  // A fetch carries no password, so the real service never refuses one; a peer that does is answered
  // with the player's message all the same.
  CannedHttpServer server(httpReply("200 OK", "success=passFailed"));
  data->setRankingServer(server.baseUrl());
  // A row from before the fetch, which a refused reply must leave alone.
  data->ranking.emplace_back("kept", "1", "10", 0);
  CallbackLog fetchLog;
  data->loadRankingData(fetchLog.callback());
  pumpUntilIdle();
  EXPECT_EQ(data->ranking.size(), 1u);
  EXPECT_EQ(fetchLog.calls, 1);
  EXPECT_FALSE(fetchLog.success);
  EXPECT_EQ(fetchLog.message, "Wrong Password");
}

TEST_F(RankingClientFixture, NoNetworkAccessFailsBothRequestsAtOnce) {
  useClient(std::make_unique<OfflineClient>());
  for (bool fetch : {false, true}) {
    CallbackLog log;
    // Set by hand so that the check for false below proves that the failure path clears it. Both
    // requests fail inside the call, and here even a send reports to its callback, unlike a send
    // that got a reply.
    data->requestInProgress = true;
    if (fetch) {
      data->loadRankingData(log.callback());
    } else {
      data->sendNewRankingData(log.callback());
    }
    EXPECT_EQ(log.calls, 1);
    EXPECT_FALSE(log.success);
    EXPECT_EQ(log.message, "There was a problem to retrieve ranking data: Check your internet connection");
    EXPECT_FALSE(data->requestInProgress);
  }
}

TEST_F(RankingClientFixture, FailedFetchesEndTheRequestWithAMessageAndKeepTheRows) {
  data->ranking.emplace_back("kept", "1", "10", 0);
  // The HTTP 500 case carries a well-formed body that would give a row, so the status alone must
  // reject it. The oversized nick is 70 x 1024 = 71'680 characters long.
  struct Case {
    const char* name;
    std::string response;
    bool neverAnswer;
  } cases[] = {
      {"service down", "", false},
      {"HTTP 500", httpReply("500 Internal Server Error", "success=true&nick=a&score=1&character=0&ranking=1"), false},
      {"garbage", httpReply("200 OK", "success=%zz%%&&"), false},
      {"oversized", httpReply("200 OK", "success=true&nick=" + std::string(70 * 1024, 'a')), false},
      {"slower than the time-out", "", true},
      {"refused reply", httpReply("200 OK", "success=maybe"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallbackLog log = fetchFrom(std::string(c.name) == "service down", c.response, c.neverAnswer);
    EXPECT_EQ(log.calls, 1);
    EXPECT_FALSE(log.success);
    // rfind with position 0 matches only at the start, so this tests for the prefix and leaves the
    // reason open.
    EXPECT_EQ(log.message.rfind("There was a problem to retrieve ranking data:", 0), 0u) << log.message;
    ASSERT_EQ(data->ranking.size(), 1u);
    EXPECT_EQ(data->ranking[0].getNick(), "kept");
  }
}

TEST_F(RankingClientFixture, AFailedFetchNamesItsReasonPlainlyNotInTheNetworkLibrarysWords) {
  struct Case {
    const char* name;
    std::string response;
    bool neverAnswer;
    std::string reason;
  } cases[] = {
      {"service down", "", false, "cannot reach the leaderboard"},
      {"slower than the time-out", "", true, "no answer in time"},
      {"HTTP 503", httpReply("503 Service Unavailable", "success=true"), false,
       "the leaderboard answered with an error (HTTP 503)"},
      {"garbage", httpReply("200 OK", "success=%zz%%&&"), false, "an answer the game cannot read"},
      {"oversized", httpReply("200 OK", "success=true&nick=" + std::string(70 * 1024, 'a')), false,
       "an answer the game cannot read"},
      {"not HTTP at all", "SSH-2.0-nothing-like-http\r\n", false, "an answer the game cannot read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallbackLog log = fetchFrom(std::string(c.name) == "service down", c.response, c.neverAnswer);
    ASSERT_EQ(log.calls, 1);
    EXPECT_FALSE(log.success);
    // Compares the whole message, so any wording added by the network library would fail here.
    EXPECT_EQ(log.message, "There was a problem to retrieve ranking data: " + c.reason);
  }
}

TEST_F(RankingClientFixture, AnEmptyBoardGivesNoRows) {
  // Each list is present but empty. That must give no rows, not one row with an empty nick, which
  // is what splitting an empty string can easily produce.
  CannedHttpServer server(httpReply("200 OK", "success=true&nick=&score=&character=&ranking="));
  data->setRankingServer(server.baseUrl());
  data->ranking.emplace_back("old", "1", "10", 0);
  CallbackLog log;
  data->loadRankingData(log.callback());
  pumpUntilIdle();
  EXPECT_TRUE(log.success);
  EXPECT_TRUE(data->ranking.empty());
}

TEST_F(RankingClientFixture, RowsFollowTheNickListWithHeroIdsInRange) {
  // Three nicks make three rows, whatever the length of the other lists. The score list has two
  // entries, so the third row's score is empty. Hero 7 is out of range and becomes 0, and 2.9 is
  // cut to 2.
  CannedHttpServer server(
      httpReply("200 OK", "success=true&nick=ann,bob,cyd&score=30,20&character=0,7,2.9&ranking=1,2,3"));
  data->setRankingServer(server.baseUrl());
  data->loadRankingData();  // no callback: the rows still change
  pumpUntilIdle();
  ASSERT_EQ(data->ranking.size(), 3u);
  unsigned heroes[] = {0, 0, 2};
  const char* scores[] = {"30", "20", ""};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(data->ranking[i].getCharId(), heroes[i]) << i;
    EXPECT_EQ(data->ranking[i].getScore(), scores[i]) << i;
  }
}

TEST_F(RankingClientFixture, TheLaterRequestsCallbackReceivesTheEarlierReply) {
  CannedHttpServer server(httpReply("200 OK", "success=true&nick=ann&score=1&character=1&ranking=1"));
  data->setRankingServer(server.baseUrl());
  CallbackLog first, second;
  data->loadRankingData(first.callback());
  data->loadRankingData(second.callback());
  pumpUntilIdle();
  // The first reply already clears requestInProgress, so pumpUntilIdle() can return with the
  // second still on its way. This waits up to 100 x 20 ms, about 2 seconds, for it.
  for (int i = 0; i < 100 && second.calls < 2; ++i) {
    platform::Platform::get().http()->deliverCompletions();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(first.calls, 0);
  // The second call replaced the stored callback, so it gets both replies and the first gets none.
  EXPECT_EQ(second.calls, 2);
}

TEST_F(RankingClientFixture, CredentialsAreNotSentOverPlainHttpToOtherMachines) {
  CallbackLog sendLog, fetchLog;
  data->setRankingServer("http://leaderboard.example.org");
  data->sendNewRankingData(sendLog.callback());
  // Nothing was started, so there is nothing to pump and the callback has already run. The fetch
  // is refused under the same rule, although it carries no password.
  EXPECT_FALSE(data->requestInProgress);
  ASSERT_EQ(sendLog.calls, 1);
  EXPECT_EQ(sendLog.message.rfind("There was a problem to retrieve ranking data: Check your internet connection : ", 0), 0u);
  EXPECT_NE(sendLog.message.find("plain HTTP"), std::string::npos) << sendLog.message;
  data->loadRankingData(fetchLog.callback());
  ASSERT_EQ(fetchLog.calls, 1);
  EXPECT_NE(fetchLog.message.find("report in "), std::string::npos);
  EXPECT_NE(fetchLog.message.find("plain HTTP"), std::string::npos) << fetchLog.message;
}

}  // namespace

namespace {

// Sets proxy variables for the scope of a test and puts the old values back after it.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::string& proxyUrl) {
    // Clears no_proxy as well: a value inherited from outside could exempt loopback and make the
    // test pass whatever the client does.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      const char* old = std::getenv(name);
      // Copies the text, since the pointer from getenv may become invalid once the environment
      // changes. nullopt records a variable that was not set, as distinct from an empty one.
      saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      unsetenv(name);
    }
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy"}) setenv(name, proxyUrl.c_str(), 1);
  }
  ~ProxyEnvironment() {
    for (const auto& [name, value] : saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

}  // namespace

TEST_F(RankingClientFixture, PlainHttpToThisMachineNeverGoesThroughAProxyButHttpsMay) {
  // The proxy is a real listener on loopback that reads what it is sent and refuses to forward it.
  CannedHttpServer proxy("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  TempDir serviceDir;
  RankingServiceProcess service(serviceDir / "ranking.sqlite3");
  ASSERT_TRUE(service.isRunning());
  // Set once the service is already running, and restored when the test ends, so the other tests
  // keep the environment they had.
  ProxyEnvironment environment(proxy.baseUrl());

  data->setRankingServer(service.baseUrl());
  data->sendNewRankingData();
  pumpUntilIdle();
  EXPECT_TRUE(data->rankingSended) << "the real service did not accept the send";
  CallbackLog fetchLog;
  data->loadRankingData(fetchLog.callback());
  pumpUntilIdle();
  EXPECT_TRUE(fetchLog.success) << fetchLog.message;
  ASSERT_EQ(data->ranking.size(), 1u);
  EXPECT_EQ(data->ranking[0].getNick(), "Runner");
  // gtest evaluates the streamed part only on failure, so front() is not called on the empty list
  // when the check passes.
  EXPECT_EQ(proxy.requestsSeen(), 0) << proxy.requestsReceived().front();

  // HTTPS may go through the proxy: it only ever sees the tunnel's target, never the form.
  data->setRankingServer("https://leaderboard.example.org");
  CallbackLog tunnelLog;
  data->loadRankingData(tunnelLog.callback());
  pumpUntilIdle();
  // The proxy answers the tunnel request with 502, so the fetch has to fail.
  EXPECT_FALSE(tunnelLog.success);
  const std::vector<std::string> seen = proxy.requestsReceived();
  ASSERT_EQ(seen.size(), 1u);
  // 443 is the default HTTPS port, filled in because the address names none. CONNECT carries the
  // host and port only; the form would follow inside the encrypted tunnel.
  EXPECT_EQ(seen[0].rfind("CONNECT leaderboard.example.org:443 ", 0), 0u) << seen[0];
  EXPECT_EQ(seen[0].find("runner@example.org"), std::string::npos);
}

TEST_F(RankingClientFixture, ARefusedPlainHttpSendWritesOneLineNamingTheRule) {
  CannedHttpServer neverReached(httpReply("200 OK", "success=true"));
  data->setRankingServer("http://leaderboard.example.org:" + neverReached.baseUrl().substr(neverReached.baseUrl().rfind(':') + 1));
  testing::internal::CaptureStderr();
  data->sendNewRankingData();
  const std::string output = testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  // Collects the text before each newline, so "a\nb\n" gives two lines; text after the last
  // newline is not counted.
  for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(output.substr(at, end - at));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("http://leaderboard.example.org"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("refused before connecting"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("not sent over plain HTTP"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("s3cret-pass"), std::string::npos);
  EXPECT_EQ(neverReached.requestsSeen(), 0);
}
