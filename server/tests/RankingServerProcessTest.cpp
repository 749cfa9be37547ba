/*
 * Starts the ranking server as a child process and checks it from outside: by its HTTP replies,
 * its log lines, its reaction to signals and its exit status. A server that is meant to come up
 * listens on port 0, so a test first waits for the "listening on" line and takes the real port
 * from it before it connects. A fixture runs two servers on one PostgreSQL database, with or
 * without Redis, to show that accounts, board and attempt counts are shared between them. The
 * option tests at the end start no process and call the parser directly.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <thread>

#include "LoopbackClient.h"
#include "ServerOptions.h"
#include "ServerProcess.h"
#include "TestSupport.h"

extern char** environ;

namespace ranking {
namespace {

using test::ServerProcess;

TEST(RankingServerProcessTest, ServesAndStopsCleanlyOnEitherSignal) {
  // Each signal gets its own directory and process, so the second round starts without the account
  // that the first one created.
  for (const int stopSignal : {SIGTERM, SIGINT}) {
    // Declared before the server and therefore destroyed after it, so the directory outlasts the
    // object that runs the process.
    test::TemporaryDirectory directory;
    const std::string database = (directory / "board.sqlite3").string();
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", database, "--hash-cost", "interactive"});
    // The capture group holds the port the system picked for port 0; without it the test would not
    // know where to connect.
    const auto listening = server.waitForLine(std::regex(R"(listening on http://127\.0\.0\.1:(\d+))"));
    ASSERT_TRUE(listening);

    httplib::Client client("127.0.0.1", std::stoi((*listening)[1]));
    const auto sent = client.Post(
        "/ranking.php", platform::FormCodec::encode(test::sendFields("a@b.co", "secret", "Player", 5)),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->body, "success=true");
    // The log reaches the test by another way than the reply, so the line is waited for rather
    // than expected to be there already.
    EXPECT_TRUE(server.waitForLine(std::regex("POST /ranking.php 200 type=sendRanking success=true")));

    server.signal(stopSignal);
    EXPECT_TRUE(server.waitForLine(std::regex("ranking-server: stopped")));
    // Status 0 shows that the process handled the signal and returned by itself; the signal's
    // default action would have killed it instead.
    EXPECT_EQ(server.waitForExit(), 0);
    EXPECT_TRUE(std::filesystem::exists(database));
  }
}

TEST(RankingServerProcessTest, SigtermWithSlowAndIdleClientsConnectedEndsTheProcess) {
  test::TemporaryDirectory directory;
  const std::string database = (directory / "board.sqlite3").string();
  ServerProcess server({"--listen", "127.0.0.1:0", "--db", database});
  const auto listening = server.waitForLine(std::regex(R"(listening on http://127\.0\.0\.1:(\d+))"));
  ASSERT_TRUE(listening);
  const int port = std::stoi((*listening)[1]);

  static constexpr int SLOW = 20;
  static constexpr int IDLE = 20;
  // Holds the clients until the end of the test, so none of them hangs up before the server has to
  // deal with it.
  std::vector<std::unique_ptr<test::LoopbackClient>> clients;
  for (int i = 0; i < SLOW; ++i) {
    clients.push_back(std::make_unique<test::LoopbackClient>("127.0.0.2", port));
    // The request breaks off inside a header name, so the server is left with a request that never
    // becomes complete.
    ASSERT_TRUE(clients.back()->send("POST /ranking.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Len"));
  }
  for (int i = 0; i < IDLE; ++i) clients.push_back(std::make_unique<test::LoopbackClient>("127.0.0.3", port));
  test::LoopbackClient sender("127.0.0.4", port);
  ASSERT_TRUE(sender.send(test::LoopbackClient::post(test::sendFields("a@b.co", "secret", "Anna", 7))));

  // Sent without waiting for the sender's reply, which is why more than one outcome is accepted
  // for that send below.
  server.signal(SIGTERM);
  EXPECT_TRUE(server.waitForLine(std::regex("ranking-server: stopped")));
  EXPECT_EQ(server.waitForExit(), 0);
  // Covers the 40 slow and idle clients; the sender is not in this list and is judged by its
  // reply.
  for (auto& client : clients) EXPECT_TRUE(client->readToEnd().closed);
  // The send was either read and finished, or not read yet and dropped; never half done.
  const auto reply = test::RawReply::of(sender.readReply());
  // Status 0 is the case without a reply, the dropped send, so the body is checked only if an
  // answer came back.
  if (reply.status != 0) {
    EXPECT_TRUE(reply.body == "success=true" || reply.body == "success=busy") << reply.body;
  }
}

TEST(RankingServerProcessTest, BadCommandLinesEndWithOneLineAndStatusTwo) {
  // Each entry is wrong in its own way: port 70000 is above 65535, --tls-cert comes without a key,
  // --db lacks its value. Zero is not wrong for every option: --conns 0 is accepted in
  // LimitsAndTheirDefaults, while --request-timeout 0 is refused here. Likewise --idle-timeout
  // takes 0.25 there but not 1.2345.
  const std::vector<std::vector<std::string>> commandLines{
      {"--listen", "nowhere"}, {"--listen", "127.0.0.1:70000"}, {"--tls-cert", "only.pem"},
      {"--hash-cost", "cheap"}, {"--bogus"}, {"--db"}, {"--conns", "many"}, {"--conns-per-source", "-1"},
      {"--request-timeout", "0"}, {"--idle-timeout", "1.2345"}, {"--trusted-proxy", "proxy.example"},
      {"--hash-memory", "0"}, {"--max-header-lines", "2"}, {"--limit-account-wrong", "0"},
  };
  for (const auto& arguments : commandLines) {
    ServerProcess server(arguments);
    EXPECT_EQ(server.waitForExit(), 2) << arguments[0];
    // No line with text in it can match this pattern, so the result is ignored; the call is there
    // to collect what the process still wrote before the lines are counted.
    server.waitForLine(std::regex("$^"));
    // An assertion that ends the test, because the next line reads element 0.
    ASSERT_EQ(server.seenLines().size(), 1u) << arguments[0];
    // With start position 0, rfind looks at the beginning of the line only, so 0 means the line
    // has this prefix and npos means it has not.
    EXPECT_EQ(server.seenLines()[0].rfind("ranking-server: ", 0), 0u) << server.seenLines()[0];
  }
}

TEST(RankingServerProcessTest, UnusableDatabaseEndsWithAMessage) {
  // SQLite does not create missing directories, so the file cannot be opened. The command line
  // itself is well formed, hence status 1 and not the 2 of a bad command line.
  ServerProcess server({"--listen", "127.0.0.1:0", "--db", "/nonexistent-dir/board.sqlite3"});
  EXPECT_EQ(server.waitForExit(), 1);
  server.waitForLine(std::regex("$^"));
  ASSERT_FALSE(server.seenLines().empty());
  EXPECT_NE(server.seenLines().back().find("/nonexistent-dir/board.sqlite3"), std::string::npos);
}

TEST(RankingServerProcessTest, UnusablePostgresUrisEndWithAMessageThatHoldsNoPassword) {
  const std::string password = "Walrus-Copper-2291";
  struct Case {
    std::string uri;
    int status;  // 2: refused as given, since a command line must not carry the password
  };
  // No PostgreSQL server is needed, as these URIs are refused or lead to a port where nobody
  // listens. The first and fourth hold a password too but end with 1: a URI that cannot be
  // understood is reported as such, before the rule about passwords gives its 2.
  const std::vector<Case> uris{
      {"postgresql://player:" + password + "%zz@127.0.0.1/board", 1},           // not a valid escape
      {"postgresql://player:" + password + "@127.0.0.1:1/board", 2},            // a password in the URI
      {"postgres://player@127.0.0.1:1/board?password=" + password, 2},          // the password as a parameter
      {"postgresql://player:" + password + "@127.0.0.1/board?nonsense=1", 1},   // unknown parameter
      {"postgresql://player@127.0.0.1:1/board", 1},                             // nobody listens there
  };
  for (const auto& [uri, status] : uris) {
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", uri});
    EXPECT_EQ(server.waitForExit(), status) << uri;
    server.waitForLine(std::regex("$^"));
    ASSERT_FALSE(server.seenLines().empty()) << uri;
    EXPECT_EQ(server.seenLines().back().rfind("ranking-server: ", 0), 0u) << server.seenLines().back();
    // Looks for the first part of the password only, so a line that shows it cut short is caught
    // as well.
    for (const auto& line : server.seenLines()) EXPECT_EQ(line.find("Walrus"), std::string::npos) << line;
  }
}

// Two ranking-server processes on one PostgreSQL database, as behind a load balancer; with the
// rank index in Redis shared by both, or without.
class TwoInstancesTest : public ::testing::TestWithParam<test::Backend> {
 protected:
  static constexpr int INSTANCES = 2;

  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so nothing below runs and the database stays empty.
    // TearDown still runs afterwards, which is harmless since unsetting a variable that was not
    // set does nothing.
    if (const auto reason = test::unavailable(GetParam())) GTEST_SKIP() << *reason;
    database.emplace();
    // The passwords travel in the environment, never on the command line.
    setenv("PGPASSWORD", database->password().c_str(), 1);
    std::vector<std::string> arguments{"--listen", "127.0.0.1:0", "--db", database->uriWithoutPassword(),
                                       "--hash-cost", "interactive"};
    if (GetParam() == test::Backend::POSTGRES_REDIS) {
      setenv("REDIS_PASSWORD", test::redisServerPassword().c_str(), 1);
      // The database name as key prefix gives both instances the same keys, and keeps them apart
      // from the keys of runs that use another database on the same Redis server.
      arguments.insert(arguments.end(),
                       {"--redis", test::redisServerUrl().value() + "?prefix=" + database->databaseName()});
    }
    // Both processes are started before either is waited for, so their start-ups on the shared
    // database can overlap.
    for (int instance = 0; instance < INSTANCES; ++instance) {
      servers.push_back(std::make_unique<ServerProcess>(arguments));
    }
    for (auto& server : servers) {
      // The first group is the port, the second the rest of the line, which the password test
      // later examines as the database shown in the log.
      const auto listening = server->waitForLine(std::regex(R"(listening on http://127\.0\.0\.1:(\d+) with database (.*))"));
      // A fatal failure in SetUp keeps the test body from running, so the tests may index ports
      // and shownDatabases by instance without checking their size.
      ASSERT_TRUE(listening) << "an instance did not come up";
      ports.push_back(std::stoi((*listening)[1]));
      shownDatabases.push_back((*listening)[2]);
    }
  }

  // The variables were set in the test process itself and would otherwise stay set for the tests
  // that follow.
  void TearDown() override {
    unsetenv("PGPASSWORD");
    unsetenv("REDIS_PASSWORD");
  }

  httplib::Client client(int instance) const {
    httplib::Client connection("127.0.0.1", ports[static_cast<std::size_t>(instance)]);
    // Leaves time for password hashing under concurrent sends, so a slow answer is not mistaken
    // for a missing one.
    connection.set_read_timeout(std::chrono::seconds(60));
    return connection;
  }
  static std::string post(httplib::Client& connection, const platform::FormFields& fields) {
    const auto reply = connection.Post("/ranking.php", platform::FormCodec::encode(fields),
                                       "application/x-www-form-urlencoded");
    // A failed request becomes a text that equals no server reply, so the comparison in the
    // calling test fails and shows the cause.
    return reply ? reply->body : "no reply";
  }

  // Members are destroyed in reverse order, so the server objects go before the database they use.
  // Keep it declared above them.
  std::optional<test::PostgresTestDatabase> database;
  std::vector<std::unique_ptr<ServerProcess>> servers;
  std::vector<int> ports;
  std::vector<std::string> shownDatabases;
};

TEST_P(TwoInstancesTest, ConcurrentSendsForOneAccountKeepTheHighestScoreAndBothShowTheSameRows) {
  // Fewer senders than the attempt limit: checks under way on either instance count against it.
  static constexpr int SENDERS_PER_INSTANCE = 4;
  static constexpr int SENDERS = SENDERS_PER_INSTANCE * INSTANCES;
  static constexpr int SENDS_EACH = 6;
  // The last two digits name the sender and the hundreds jump about between rounds, so a score
  // tells who sent it and later sends are not always higher. Sender 3 in round 2 sends (14 + 39) %
  // 40 = 13, which makes 1303.
  const auto sharedScore = [](int sender, int round) {
    return static_cast<unsigned>((round * 7 + sender * 13) % 40) * 100 + static_cast<unsigned>(sender);
  };
  // Sized before the threads start. Each thread appends to its own inner vector only, so no lock
  // is needed.
  std::vector<std::vector<std::string>> outcomes(SENDERS);
  {
    // A jthread joins when it is destroyed, so the end of this block waits for all senders before
    // the outcomes are read.
    std::vector<std::jthread> senders;
    for (int sender = 0; sender < SENDERS; ++sender) {
      // The sender number is captured by value because the loop variable changes while the thread
      // runs.
      senders.emplace_back([&, sender] {
        // Even senders talk to instance 0 and odd ones to instance 1, four each, so the shared
        // account is written through both at once.
        auto connection = client(sender % INSTANCES);
        for (int round = 0; round < SENDS_EACH; ++round) {
          outcomes[static_cast<std::size_t>(sender)].push_back(post(connection, test::sendFields("shared@example.com", "secret", "Shared",
                                                                       sharedScore(sender, round), static_cast<unsigned>(sender % 4))));
          // The private account's score rises by 10 each round, so its last send is its best:
          // sender 3 ends with 53.
          outcomes[static_cast<std::size_t>(sender)].push_back(post(connection, test::sendFields("own" + std::to_string(sender) + "@example.com",
                                                                       "secret", "Own" + std::to_string(sender),
                                                                       static_cast<unsigned>(round * 10 + sender))));
        }
      });
    }
  }
  unsigned bestShared = 0;
  for (int sender = 0; sender < SENDERS; ++sender) {
    for (int round = 0; round < SENDS_EACH; ++round) bestShared = std::max(bestShared, sharedScore(sender, round));
    for (const auto& outcome : outcomes[static_cast<std::size_t>(sender)]) EXPECT_EQ(outcome, "success=true") << "sender " << sender;
  }

  std::vector<std::string> fetched;
  for (int instance = 0; instance < INSTANCES; ++instance) {
    auto connection = client(instance);
    fetched.push_back(post(connection, test::fetchFields("own0@example.com")));
  }
  EXPECT_EQ(fetched[0], fetched[1]) << "both instances must show the same board";
  const auto fields = platform::FormCodec::decode(fetched[0]);
  ASSERT_TRUE(fields) << fetched[0];
  const auto rows = test::rowsOf(*fields);
  // Eight private accounts and the shared one make nine rows, few enough for the top ten to show
  // them all.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(SENDERS + 1));
  // The best shared score is 3907, from sender 7 in round 4. Its hero is recovered from the score:
  // 3907 % 100 = 7 and 7 % 4 = 3. A hero from another sender's score would show here.
  EXPECT_EQ(rows[0], (test::ShownRow{"Shared", std::to_string(bestShared), std::to_string((bestShared % 100) % 4), "1"}));
  for (int sender = 0; sender < SENDERS; ++sender) {
    const auto own = std::find_if(rows.begin(), rows.end(),
                                  [&](const test::ShownRow& row) { return row.nick == "Own" + std::to_string(sender); });
    ASSERT_NE(own, rows.end()) << sender;
    EXPECT_EQ(own->score, std::to_string((SENDS_EACH - 1) * 10 + sender));
  }
}

TEST_P(TwoInstancesTest, TheAttemptLimitHoldsAcrossInstances) {
  auto first = client(0);
  auto second = client(1);
  // Creates the account first; without it the first wrong guess would be a first send and set the
  // password.
  ASSERT_EQ(post(first, test::sendFields("runner@example.com", "secret", "Runner", 10)), "success=true");
  for (std::size_t i = 0; i < AttemptLimiter::MAX_WRONG_ATTEMPTS; ++i) {
    // Alternating gives each instance only about half of the wrong attempts, so the limit is
    // reached only if they are counted together.
    auto& connection = i % 2 == 0 ? first : second;
    ASSERT_EQ(post(connection, test::sendFields("runner@example.com", "guess", "Runner", 10)), "success=passFailed");
  }
  EXPECT_EQ(post(first, test::sendFields("runner@example.com", "secret", "Runner", 50)), "success=tooManyAttempts");
  EXPECT_EQ(post(second, test::sendFields("runner@example.com", "secret", "Runner", 50)), "success=tooManyAttempts");
}

TEST_P(TwoInstancesTest, TheLogNamesTheDatabaseButNeverItsPassword) {
  const std::string password = database->password();
  // An empty password would be found at position 0 of every line and make the checks below fail
  // for a misleading reason.
  ASSERT_FALSE(password.empty()) << "the test server is reached with a password";
  auto connection = client(0);
  // The reply does not matter here; the send puts the handling of a request into the log that is
  // searched.
  post(connection, test::sendFields("runner@example.com", "secret", "Runner", 10));
  for (auto& server : servers) server->signal(SIGTERM);
  for (int instance = 0; instance < INSTANCES; ++instance) {
    EXPECT_EQ(servers[static_cast<std::size_t>(instance)]->waitForExit(), 0);
    servers[static_cast<std::size_t>(instance)]->waitForLine(std::regex("$^"));
    EXPECT_EQ(shownDatabases[static_cast<std::size_t>(instance)].rfind("postgresql://", 0), 0u) << shownDatabases[static_cast<std::size_t>(instance)];
    // The host must still be shown after the user part, so hiding the whole URI would not pass.
    EXPECT_NE(shownDatabases[static_cast<std::size_t>(instance)].find("@127.0.0.1:"), std::string::npos) << shownDatabases[static_cast<std::size_t>(instance)];
    for (const auto& line : servers[static_cast<std::size_t>(instance)]->seenLines()) {
      EXPECT_EQ(line.find(password), std::string::npos) << line;
      if (GetParam() == test::Backend::POSTGRES_REDIS) {
        EXPECT_EQ(line.find(test::redisServerPassword()), std::string::npos) << line;
      }
    }
  }
}

// Runs every test of the fixture once with PostgreSQL alone and once with Redis beside it.
INSTANTIATE_TEST_SUITE_P(Databases, TwoInstancesTest,
                         ::testing::Values(test::Backend::POSTGRES, test::Backend::POSTGRES_REDIS), test::backendName);

TEST(ServerOptionsTest, ListenAddresses) {
  struct Case {
    const char* text;
    bool accepted;
    const char* host;
    int port;
  };
  // An IPv6 host needs brackets, which are then stripped: [::1]:9000 gives ::1, while ::1:9000 is
  // refused, since its port could be read as part of the address. Port 0 is accepted, 65536 is one
  // too many, and text after the digits, as in 80x, is refused.
  const Case cases[] = {
      {"127.0.0.1:8765", true, "127.0.0.1", 8765}, {"0.0.0.0:80", true, "0.0.0.0", 80},
      {"[::1]:9000", true, "::1", 9000},           {"localhost:0", true, "localhost", 0},
      {"127.0.0.1", false, "", 0},                 {":8765", false, "", 0},
      {"127.0.0.1:", false, "", 0},                {"127.0.0.1:65536", false, "", 0},
      {"127.0.0.1:-1", false, "", 0},              {"::1:9000", false, "", 0},
      {"[]:9000", false, "", 0},                   {"127.0.0.1:80x", false, "", 0},
  };
  for (const auto& testCase : cases) {
    std::string host;
    // No accepted case expects -1, so a port that the parser left unset is noticed even where 0 is
    // expected.
    int port = -1;
    ASSERT_EQ(ServerOptions::parseListen(testCase.text, host, port), testCase.accepted) << testCase.text;
    if (!testCase.accepted) continue;
    EXPECT_EQ(host, testCase.host) << testCase.text;
    EXPECT_EQ(port, testCase.port) << testCase.text;
  }
}

TEST(ServerOptionsTest, DefaultsAndValues) {
  // The parser gets the arguments without the program name, so an empty list means that nothing
  // was given.
  const auto defaults = ServerOptions::parse({});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(defaults.options->host, "127.0.0.1");
  EXPECT_EQ(defaults.options->port, 8765);
  EXPECT_EQ(defaults.options->hashCost, PasswordHasher::Cost::STANDARD);
  EXPECT_TRUE(defaults.options->tlsCertificate.empty());

  const auto given = ServerOptions::parse({"--listen", "[::1]:9443", "--db", "/tmp/x.sqlite3", "--tls-cert", "c.pem",
                                           "--tls-key", "k.pem", "--hash-cost", "sensitive", "--hash-threads", "2"});
  ASSERT_TRUE(given.options) << given.error;
  EXPECT_EQ(given.options->host, "::1");
  EXPECT_EQ(given.options->port, 9443);
  EXPECT_EQ(given.options->database, "/tmp/x.sqlite3");
  EXPECT_EQ(given.options->tlsCertificate, "c.pem");
  EXPECT_EQ(given.options->tlsKey, "k.pem");
  EXPECT_EQ(given.options->hashCost, PasswordHasher::Cost::SENSITIVE);
  EXPECT_EQ(given.options->parallelHashes, 2u);
}

TEST(ServerOptionsTest, LimitsAndTheirDefaults) {
  const auto defaults = ServerOptions::parse({});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(defaults.options->http.requestDeadline, std::chrono::seconds(10));
  EXPECT_EQ(defaults.options->http.idleTimeout, std::chrono::seconds(5));
  EXPECT_EQ(defaults.options->http.maxHeaderBytes, 8192u);
  EXPECT_EQ(defaults.options->http.maxHeaderLines, 64u);
  EXPECT_EQ(defaults.options->http.maxBodyBytes, 8192u);
  EXPECT_EQ(defaults.options->attempts.accountSourceWrong, 10u);
  // Only the relation is fixed: one source has to run into its own limit before it can use up the
  // limit of the whole account.
  EXPECT_GT(defaults.options->attempts.accountWrong, defaults.options->attempts.accountSourceWrong);
  EXPECT_TRUE(defaults.options->http.trustedProxy.empty());

  // The five attempt limits get five different numbers, so an option stored in its neighbour's
  // field would be noticed. Timeouts are given in seconds with a fraction: 2.5 becomes 2500 ms and
  // 0.25 becomes 250 ms.
  const auto given = ServerOptions::parse(
      {"--conns", "0", "--conns-per-source", "3", "--request-timeout", "2.5", "--idle-timeout", "0.25",
       "--max-header-bytes", "4096", "--max-header-lines", "32", "--max-body-bytes", "2048", "--trusted-proxy",
       "::1", "--send-queue", "0", "--hash-memory", "64", "--limit-source-checks", "7", "--limit-source-wrong", "6",
       "--limit-source-accounts", "5", "--limit-account-source-wrong", "4", "--limit-account-wrong", "30"});
  ASSERT_TRUE(given.options) << given.error;
  const auto& options = *given.options;
  EXPECT_EQ(options.http.connections, 0u) << "0 lifts the bound";
  EXPECT_EQ(options.http.connectionsPerSource, 3u);
  EXPECT_EQ(options.http.requestDeadline, std::chrono::milliseconds(2500));
  EXPECT_EQ(options.http.idleTimeout, std::chrono::milliseconds(250));
  EXPECT_EQ(options.http.maxHeaderBytes, 4096u);
  EXPECT_EQ(options.http.maxHeaderLines, 32u);
  EXPECT_EQ(options.http.maxBodyBytes, 2048u);
  EXPECT_EQ(options.http.trustedProxy, "::1");
  EXPECT_EQ(options.http.sendQueue, 0u);
  // The option counts in MiB while the field holds bytes: 64 becomes 67108864.
  EXPECT_EQ(options.hashMemoryBudget, std::size_t{64} * 1024 * 1024);
  EXPECT_EQ(options.attempts.sourceChecks, 7u);
  EXPECT_EQ(options.attempts.sourceWrong, 6u);
  EXPECT_EQ(options.attempts.sourceNewAccounts, 5u);
  EXPECT_EQ(options.attempts.accountSourceWrong, 4u);
  EXPECT_EQ(options.attempts.accountWrong, 30u);
}

}  // namespace
}  // namespace ranking
