#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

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

TEST(RankingServerProcessTest, BadCommandLinesEndWithOneLineAndStatusTwo) {
  const std::vector<std::vector<std::string>> commandLines{
      {"--listen", "nowhere"}, {"--listen", "127.0.0.1:70000"}, {"--tls-cert", "only.pem"},
      {"--hash-cost", "cheap"}, {"--bogus"}, {"--db"},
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
  EXPECT_EQ(defaults.options->hashCost, PasswordHasher::Cost::MODERATE);
  EXPECT_TRUE(defaults.options->tlsCertificate.empty());

  const auto given = ServerOptions::parse({"--listen", "[::1]:9443", "--db", "/tmp/x.sqlite3", "--tls-cert", "c.pem",
                                           "--tls-key", "k.pem", "--hash-cost", "sensitive", "--hash-threads", "2"});
  ASSERT_TRUE(given.options) << given.error;
  EXPECT_EQ(given.options->host, "::1");
  EXPECT_EQ(given.options->port, 9443);
  EXPECT_EQ(given.options->databasePath, "/tmp/x.sqlite3");
  EXPECT_EQ(given.options->tlsCertificate, "c.pem");
  EXPECT_EQ(given.options->tlsKey, "k.pem");
  EXPECT_EQ(given.options->hashCost, PasswordHasher::Cost::SENSITIVE);
  EXPECT_EQ(given.options->parallelHashes, 2u);
}

}  // namespace
}  // namespace ranking
