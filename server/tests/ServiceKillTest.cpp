// The service killed outright (SIGKILL) while sends are under way, again and again, on one SQLite
// file: after each restart every account is whole (its row one of the sends made for it, its
// password the one it was made with) and no score the service accepted is lost.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "protocol/FormCodec.h"

extern char** environ;

namespace {

constexpr int ROUNDS = 4;
constexpr int SENDERS = 4;
constexpr int ACCOUNTS_PER_SENDER = 3;
// Each round is cut short this many accepted sends after it began, plus two more per round, so the
// kill lands at a different point of the traffic each time.
constexpr int ACCEPTED_BEFORE_KILL = 3;

// ranking-server as a child process; its port read from its first line, its log drained after.
class KillableServer {
 public:
  explicit KillableServer(const std::string& database) {
    int ends[2];
    if (pipe(ends) != 0) return;
    std::vector<std::string> command{RANKING_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", database,
                                     "--hash-cost", "interactive"};
    std::vector<char*> argv;
    for (auto& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
      pid = -1;
      close(ends[0]);
      return;
    }
    const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
    std::string seen;
    std::smatch match;
    while (port == 0) {
      pollfd readable{ends[0], POLLIN, 0};
      static constexpr int STARTUP_POLL_MS = 30'000;
      if (poll(&readable, 1, STARTUP_POLL_MS) <= 0) break;
      char buffer[512];
      const ssize_t count = read(ends[0], buffer, sizeof buffer);
      if (count <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(count));
      if (std::regex_search(seen, match, listening)) port = std::stoi(match[1]);
    }
    drain = std::thread([fd = ends[0]] {
      char buffer[4096];
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
      close(fd);
    });
  }
  ~KillableServer() {
    kill();
    if (drain.joinable()) drain.join();
  }

  int listeningPort() const { return port; }

  // SIGKILL: no handler runs, nothing is flushed or closed by the service itself.
  void kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

 private:
  pid_t pid = -1;
  int port = 0;
  std::thread drain;
};

struct Account {
  std::string email;
  std::string password;
  std::string nick;
};

// Everything a send carries besides the account follows from its score, so a stored row can be
// traced back to the one send it came from.
platform::FormFields sendFor(const Account& account, unsigned score) {
  return {{"type", "sendRanking"},     {"userId", account.email},
          {"userPass", account.password}, {"userNick", account.nick},
          {"score", std::to_string(score)}, {"plataform", "android"},
          {"charName", std::to_string(score % 4)}, {"charLvl", std::to_string(score % 5)},
          {"petName", "0"},              {"petLvl", std::to_string((score / 7) % 5)}};
}

struct StoredRow {
  std::string nick;
  unsigned score = 0;
  unsigned hero = 0;
  unsigned heroLevel = 0;
  unsigned petLevel = 0;
  std::string passwordHash;
};

std::map<std::string, StoredRow> storedAccounts(const std::string& database) {
  std::map<std::string, StoredRow> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << database << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "SELECT email, nick, score, hero, hero_level, pet_level, password_hash FROM accounts", -1,
                     &query, nullptr);
  while (query && sqlite3_step(query) == SQLITE_ROW) {
    auto text = [&](int column) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, column))); };
    auto whole = [&](int column) { return static_cast<unsigned>(sqlite3_column_int64(query, column)); };
    rows[text(0)] = {text(1), whole(2), whole(3), whole(4), whole(5), text(6)};
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return rows;
}

class ServiceKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ranking-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    database = (folder / "board.sqlite3").string();
    ASSERT_EQ(sodium_init() < 0, false);
    for (int sender = 0; sender < SENDERS; ++sender) {
      for (int slot = 0; slot < ACCOUNTS_PER_SENDER; ++slot) {
        const int id = sender * ACCOUNTS_PER_SENDER + slot;
        accounts.push_back({"player" + std::to_string(id) + "@example.org", "pass-" + std::to_string(id) + "-word",
                            "Player" + std::to_string(id)});
      }
    }
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // One round: every sender walks its accounts with rising scores until the server dies under it.
  void sendUntilKilled(KillableServer& server, int round) {
    std::mutex lock;
    std::condition_variable enough;
    int acceptedThisRound = 0;
    int sendersDone = 0;
    const int killAfter = ACCEPTED_BEFORE_KILL + 2 * round;
    std::vector<std::thread> senders;
    for (int sender = 0; sender < SENDERS; ++sender) {
      senders.emplace_back([&, sender] {
        // A sender that stops early (the server died on its own) must not leave the round waiting.
        struct Done {
          std::mutex& lock;
          std::condition_variable& enough;
          int& count;
          ~Done() {
            std::lock_guard guard(lock);
            ++count;
            enough.notify_all();
          }
        } done{lock, enough, sendersDone};
        httplib::Client client("127.0.0.1", server.listeningPort());
        client.set_connection_timeout(5);
        client.set_read_timeout(30);
        for (unsigned step = 1;; ++step) {
          for (int slot = 0; slot < ACCOUNTS_PER_SENDER; ++slot) {
            const int id = sender * ACCOUNTS_PER_SENDER + slot;
            const unsigned score = static_cast<unsigned>(round * 1000) + step * 10 + static_cast<unsigned>(slot);
            {
              std::lock_guard guard(lock);
              attempted[id].insert(score);
            }
            const auto reply = client.Post("/ranking.php", platform::FormCodec::encode(sendFor(accounts[static_cast<std::size_t>(id)], score)),
                                           "application/x-www-form-urlencoded");
            if (!reply) {  // the server is gone, with this send under way
              std::lock_guard guard(lock);
              ++unanswered;
              return;
            }
            std::lock_guard guard(lock);
            if (reply->body == "success=true") {
              accepted[id] = std::max(accepted[id], score);
              ++acceptedThisRound;
              enough.notify_all();
            } else {
              unexpectedReplies.push_back(reply->body);
            }
          }
        }
      });
    }
    {
      std::unique_lock guard(lock);
      enough.wait(guard, [&] { return acceptedThisRound >= killAfter || sendersDone == SENDERS; });
      EXPECT_GE(acceptedThisRound, killAfter) << "the senders stopped before the kill";
    }
    server.kill();
    for (auto& sender : senders) sender.join();
  }

  // Every account is one of the sends made for it, holds at least its best accepted score, and
  // keeps the password it was created with.
  void expectWholeAccounts() {
    const auto rows = storedAccounts(database);
    for (const auto& [id, score] : accepted) {
      EXPECT_TRUE(rows.count(accounts[static_cast<std::size_t>(id)].email)) << "accepted account lost: " << accounts[static_cast<std::size_t>(id)].email;
    }
    for (const auto& [email, row] : rows) {
      int id = -1;
      for (std::size_t i = 0; i < accounts.size(); ++i) {
        if (accounts[i].email == email) id = static_cast<int>(i);
      }
      ASSERT_GE(id, 0) << "an account nobody sent for: " << email;
      EXPECT_GE(row.score, accepted.count(id) ? accepted[id] : 0u) << email << " lost an accepted score";
      EXPECT_TRUE(attempted[id].count(row.score)) << email << " holds a score never sent: " << row.score;
      EXPECT_EQ(row.nick, accounts[static_cast<std::size_t>(id)].nick) << email;
      EXPECT_EQ(row.hero, row.score % 4) << email << ": the hero of another send";
      EXPECT_EQ(row.heroLevel, row.score % 5) << email << ": the hero level of another send";
      EXPECT_EQ(row.petLevel, (row.score / 7) % 5) << email << ": the pet level of another send";
      const std::string& password = accounts[static_cast<std::size_t>(id)].password;
      EXPECT_EQ(crypto_pwhash_str_verify(row.passwordHash.c_str(), password.data(), password.size()), 0)
          << email << ": its password hash is not its password's";
    }
  }

  std::filesystem::path folder;
  std::string database;
  std::vector<Account> accounts;
  std::map<int, std::set<unsigned>> attempted;
  std::map<int, unsigned> accepted;
  std::vector<std::string> unexpectedReplies;
  int unanswered = 0;
};

TEST_F(ServiceKillTest, KilledMidSendsKeepsWholeAccountsAndEveryAcceptedScore) {
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    KillableServer server(database);
    ASSERT_GT(server.listeningPort(), 0) << "the service did not come up on " << database;
    sendUntilKilled(server, round);
    expectWholeAccounts();
  }
  EXPECT_TRUE(unexpectedReplies.empty()) << unexpectedReplies.front();
  EXPECT_GT(unanswered, 0) << "no kill landed while a send was under way";

  // After the last kill the service comes up on the same file and every account still works: the
  // right password is taken, a wrong one refused, and the board shows the best accepted score.
  KillableServer server(database);
  ASSERT_GT(server.listeningPort(), 0);
  httplib::Client client("127.0.0.1", server.listeningPort());
  for (const auto& [id, score] : accepted) {
    const Account& account = accounts[static_cast<std::size_t>(id)];
    const auto right = client.Post("/ranking.php", platform::FormCodec::encode(sendFor(account, 1)),
                                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->body, "success=true") << account.email;
    Account impostor = account;
    impostor.password = "not-" + account.password;
    const auto wrong = client.Post("/ranking.php", platform::FormCodec::encode(sendFor(impostor, 999999)),
                                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->body, "success=passFailed") << account.email;
  }
  expectWholeAccounts();
}

}  // namespace
