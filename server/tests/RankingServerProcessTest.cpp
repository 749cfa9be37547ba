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
#include "TestSupport.h"

extern char** environ;

namespace ranking {
namespace {

// ranking-server as its own process, its standard error read through a pipe.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> command{RANKING_SERVER_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    errorOutput = pipeEnds[0];
    if (spawned != 0) throw std::runtime_error("cannot start " + command[0]);
  }
  ~ServerProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(errorOutput);
  }

  // Reads standard error until `pattern` matches a line or the process closes it.
  std::optional<std::smatch> waitForLine(const std::regex& pattern) {
    while (true) {
      std::size_t newline;
      while ((newline = pending.find('\n')) != std::string::npos) {
        lines.push_back(pending.substr(0, newline));
        pending.erase(0, newline + 1);
        std::smatch match;
        if (std::regex_search(lines.back(), match, pattern)) return match;
      }
      pollfd readable{errorOutput, POLLIN, 0};
      static constexpr int POLL_MS = 30'000;
      if (poll(&readable, 1, POLL_MS) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t count = read(errorOutput, buffer, sizeof buffer);
      if (count <= 0) return std::nullopt;
      pending.append(buffer, static_cast<std::size_t>(count));
    }
  }

  int waitForExit() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void signal(int number) const { kill(pid, number); }
  const std::vector<std::string>& seenLines() const { return lines; }

 private:
  pid_t pid = -1;
  int errorOutput = -1;
  std::string pending;
  std::vector<std::string> lines;
};

TEST(RankingServerProcessTest, ServesAndStopsCleanlyOnEitherSignal) {
  for (const int stopSignal : {SIGTERM, SIGINT}) {
    test::TemporaryDirectory directory;
    const std::string database = (directory / "board.sqlite3").string();
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", database, "--hash-cost", "interactive"});
    const auto listening = server.waitForLine(std::regex(R"(listening on http://127\.0\.0\.1:(\d+))"));
    ASSERT_TRUE(listening);

    httplib::Client client("127.0.0.1", std::stoi((*listening)[1]));
    const auto sent = client.Post(
        "/ranking.php", platform::FormCodec::encode(test::sendFields("a@b.co", "secret", "Player", 5)),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->body, "success=true");
    EXPECT_TRUE(server.waitForLine(std::regex("POST /ranking.php 200 type=sendRanking success=true")));

    server.signal(stopSignal);
    EXPECT_TRUE(server.waitForLine(std::regex("ranking-server: stopped")));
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
  std::vector<std::unique_ptr<test::LoopbackClient>> clients;
  for (int i = 0; i < SLOW; ++i) {
    clients.push_back(std::make_unique<test::LoopbackClient>("127.0.0.2", port));
    ASSERT_TRUE(clients.back()->send("POST /ranking.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Len"));
  }
  for (int i = 0; i < IDLE; ++i) clients.push_back(std::make_unique<test::LoopbackClient>("127.0.0.3", port));
  test::LoopbackClient sender("127.0.0.4", port);
  ASSERT_TRUE(sender.send(test::LoopbackClient::post(test::sendFields("a@b.co", "secret", "Anna", 7))));

  server.signal(SIGTERM);
  EXPECT_TRUE(server.waitForLine(std::regex("ranking-server: stopped")));
  EXPECT_EQ(server.waitForExit(), 0);
  for (auto& client : clients) EXPECT_TRUE(client->readToEnd().closed);
  // The send was either read and finished, or not read yet and dropped; never half done.
  const auto reply = test::RawReply::of(sender.readReply());
  if (reply.status != 0) {
    EXPECT_TRUE(reply.body == "success=true" || reply.body == "success=busy") << reply.body;
  }
}

TEST(RankingServerProcessTest, BadCommandLinesEndWithOneLineAndStatusTwo) {
  const std::vector<std::vector<std::string>> commandLines{
      {"--listen", "nowhere"}, {"--listen", "127.0.0.1:70000"}, {"--tls-cert", "only.pem"},
      {"--hash-cost", "cheap"}, {"--bogus"}, {"--db"}, {"--conns", "many"}, {"--conns-per-source", "-1"},
      {"--request-timeout", "0"}, {"--idle-timeout", "1.2345"}, {"--trusted-proxy", "proxy.example"},
      {"--hash-memory", "0"}, {"--max-header-lines", "2"}, {"--limit-account-wrong", "0"},
  };
  for (const auto& arguments : commandLines) {
    ServerProcess server(arguments);
    EXPECT_EQ(server.waitForExit(), 2) << arguments[0];
    server.waitForLine(std::regex("$^"));
    ASSERT_EQ(server.seenLines().size(), 1u) << arguments[0];
    EXPECT_EQ(server.seenLines()[0].rfind("ranking-server: ", 0), 0u) << server.seenLines()[0];
  }
}

TEST(RankingServerProcessTest, UnusableDatabaseEndsWithAMessage) {
  ServerProcess server({"--listen", "127.0.0.1:0", "--db", "/nonexistent-dir/board.sqlite3"});
  EXPECT_EQ(server.waitForExit(), 1);
  server.waitForLine(std::regex("$^"));
  ASSERT_FALSE(server.seenLines().empty());
  EXPECT_NE(server.seenLines().back().find("/nonexistent-dir/board.sqlite3"), std::string::npos);
}

TEST(RankingServerProcessTest, UnusablePostgresUrisEndWithAMessageThatHoldsNoPassword) {
  const std::string password = "Walrus-Copper-2291";
  const std::vector<std::string> uris{
      "postgresql://player:" + password + "%zz@127.0.0.1/board",          // not a valid escape
      "postgresql://player:" + password + "@127.0.0.1:1/board",           // nobody listens there
      "postgres://player@127.0.0.1:1/board?password=" + password,         // the password as a parameter
      "postgresql://player:" + password + "@127.0.0.1/board?nonsense=1",  // unknown parameter
  };
  for (const auto& uri : uris) {
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", uri});
    EXPECT_EQ(server.waitForExit(), 1) << uri;
    server.waitForLine(std::regex("$^"));
    ASSERT_FALSE(server.seenLines().empty()) << uri;
    EXPECT_EQ(server.seenLines().back().rfind("ranking-server: ", 0), 0u) << server.seenLines().back();
    for (const auto& line : server.seenLines()) EXPECT_EQ(line.find("Walrus"), std::string::npos) << line;
  }
}

// Two ranking-server processes on one PostgreSQL database, as behind a load balancer.
class TwoInstancesTest : public ::testing::Test {
 protected:
  static constexpr int INSTANCES = 2;

  void SetUp() override {
    if (const auto reason = test::unavailable(test::Backend::POSTGRES)) GTEST_SKIP() << *reason;
    database.emplace();
    for (int instance = 0; instance < INSTANCES; ++instance) {
      servers.push_back(std::make_unique<ServerProcess>(std::vector<std::string>{
          "--listen", "127.0.0.1:0", "--db", database->uri(), "--hash-cost", "interactive"}));
    }
    for (auto& server : servers) {
      const auto listening = server->waitForLine(std::regex(R"(listening on http://127\.0\.0\.1:(\d+) with database (.*))"));
      ASSERT_TRUE(listening) << "an instance did not come up";
      ports.push_back(std::stoi((*listening)[1]));
      shownDatabases.push_back((*listening)[2]);
    }
  }

  httplib::Client client(int instance) const {
    httplib::Client connection("127.0.0.1", ports[static_cast<std::size_t>(instance)]);
    connection.set_read_timeout(std::chrono::seconds(60));
    return connection;
  }
  static std::string post(httplib::Client& connection, const platform::FormFields& fields) {
    const auto reply = connection.Post("/ranking.php", platform::FormCodec::encode(fields),
                                       "application/x-www-form-urlencoded");
    return reply ? reply->body : "no reply";
  }

  std::optional<test::PostgresTestDatabase> database;
  std::vector<std::unique_ptr<ServerProcess>> servers;
  std::vector<int> ports;
  std::vector<std::string> shownDatabases;
};

TEST_F(TwoInstancesTest, ConcurrentSendsForOneAccountKeepTheHighestScoreAndBothShowTheSameRows) {
  // Fewer senders than the attempt limit: checks under way on either instance count against it.
  static constexpr int SENDERS_PER_INSTANCE = 4;
  static constexpr int SENDERS = SENDERS_PER_INSTANCE * INSTANCES;
  static constexpr int SENDS_EACH = 6;
  const auto sharedScore = [](int sender, int round) {
    return static_cast<unsigned>((round * 7 + sender * 13) % 40) * 100 + static_cast<unsigned>(sender);
  };
  std::vector<std::vector<std::string>> outcomes(SENDERS);
  {
    std::vector<std::jthread> senders;
    for (int sender = 0; sender < SENDERS; ++sender) {
      senders.emplace_back([&, sender] {
        auto connection = client(sender % INSTANCES);
        for (int round = 0; round < SENDS_EACH; ++round) {
          outcomes[static_cast<std::size_t>(sender)].push_back(post(connection, test::sendFields("shared@example.com", "secret", "Shared",
                                                                       sharedScore(sender, round), static_cast<unsigned>(sender % 4))));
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
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(SENDERS + 1));
  EXPECT_EQ(rows[0], (test::ShownRow{"Shared", std::to_string(bestShared), std::to_string((bestShared % 100) % 4), "1"}));
  for (int sender = 0; sender < SENDERS; ++sender) {
    const auto own = std::find_if(rows.begin(), rows.end(),
                                  [&](const test::ShownRow& row) { return row.nick == "Own" + std::to_string(sender); });
    ASSERT_NE(own, rows.end()) << sender;
    EXPECT_EQ(own->score, std::to_string((SENDS_EACH - 1) * 10 + sender));
  }
}

TEST_F(TwoInstancesTest, TheAttemptLimitHoldsAcrossInstances) {
  auto first = client(0);
  auto second = client(1);
  ASSERT_EQ(post(first, test::sendFields("runner@example.com", "secret", "Runner", 10)), "success=true");
  for (std::size_t i = 0; i < AttemptLimiter::MAX_WRONG_ATTEMPTS; ++i) {
    auto& connection = i % 2 == 0 ? first : second;
    ASSERT_EQ(post(connection, test::sendFields("runner@example.com", "guess", "Runner", 10)), "success=passFailed");
  }
  EXPECT_EQ(post(first, test::sendFields("runner@example.com", "secret", "Runner", 50)), "success=tooManyAttempts");
  EXPECT_EQ(post(second, test::sendFields("runner@example.com", "secret", "Runner", 50)), "success=tooManyAttempts");
}

TEST_F(TwoInstancesTest, TheLogNamesTheDatabaseButNeverItsPassword) {
  const std::string uri = database->uri();
  const std::size_t userStart = uri.find("://") + 3;
  const std::size_t passwordStart = uri.find(':', userStart) + 1;
  const std::string password = uri.substr(passwordStart, uri.find('@') - passwordStart);
  ASSERT_FALSE(password.empty()) << "the test server is reached with a password";
  auto connection = client(0);
  post(connection, test::sendFields("runner@example.com", "secret", "Runner", 10));
  for (auto& server : servers) server->signal(SIGTERM);
  for (int instance = 0; instance < INSTANCES; ++instance) {
    EXPECT_EQ(servers[static_cast<std::size_t>(instance)]->waitForExit(), 0);
    servers[static_cast<std::size_t>(instance)]->waitForLine(std::regex("$^"));
    EXPECT_EQ(shownDatabases[static_cast<std::size_t>(instance)].rfind("postgresql://", 0), 0u) << shownDatabases[static_cast<std::size_t>(instance)];
    EXPECT_NE(shownDatabases[static_cast<std::size_t>(instance)].find("@127.0.0.1:"), std::string::npos) << shownDatabases[static_cast<std::size_t>(instance)];
    for (const auto& line : servers[static_cast<std::size_t>(instance)]->seenLines()) EXPECT_EQ(line.find(password), std::string::npos) << line;
  }
}

TEST(ServerOptionsTest, ListenAddresses) {
  struct Case {
    const char* text;
    bool accepted;
    const char* host;
    int port;
  };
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
    int port = -1;
    ASSERT_EQ(ServerOptions::parseListen(testCase.text, host, port), testCase.accepted) << testCase.text;
    if (!testCase.accepted) continue;
    EXPECT_EQ(host, testCase.host) << testCase.text;
    EXPECT_EQ(port, testCase.port) << testCase.text;
  }
}

TEST(ServerOptionsTest, DefaultsAndValues) {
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
  EXPECT_GT(defaults.options->attempts.accountWrong, defaults.options->attempts.accountSourceWrong);
  EXPECT_TRUE(defaults.options->http.trustedProxy.empty());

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
  EXPECT_EQ(options.hashMemoryBudget, std::size_t{64} * 1024 * 1024);
  EXPECT_EQ(options.attempts.sourceChecks, 7u);
  EXPECT_EQ(options.attempts.sourceWrong, 6u);
  EXPECT_EQ(options.attempts.sourceNewAccounts, 5u);
  EXPECT_EQ(options.attempts.accountSourceWrong, 4u);
  EXPECT_EQ(options.attempts.accountWrong, 30u);
}

}  // namespace
}  // namespace ranking
