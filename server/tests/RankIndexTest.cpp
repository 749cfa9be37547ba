#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "FieldRules.h"
#include "PostgresRankingStore.h"
#include "RedisConnection.h"
#include "RedisRankIndex.h"
#include "TestSupport.h"

extern char** environ;

namespace ranking {
namespace {

using test::Backend;

// What the board must be, kept apart from every store: each account's best score and the order in
// which best scores were reached.
class BoardModel {
 public:
  void saved(const ScoreRecord& record) {
    auto [found, added] = accounts.try_emplace(record.email);
    Account& account = found->second;
    account.nick = record.nick;
    if (added || record.score > account.score) {
      account.score = record.score;
      account.hero = record.hero;
      account.reachedAs = ++reached;
    }
  }

  // The rows a fetch must show for `viewer`: by brute force, counting every account ahead.
  Board expected(std::size_t topCount, const std::string& viewer) const {
    std::vector<std::pair<const std::string*, const Account*>> ordered;
    for (const auto& [email, account] : accounts) ordered.emplace_back(&email, &account);
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
      return a.second->score != b.second->score ? a.second->score > b.second->score
                                                : a.second->reachedAs < b.second->reachedAs;
    });
    Board board;
    for (std::size_t i = 0; i < ordered.size() && i < topCount; ++i) {
      board.top.push_back({ordered[i].second->nick, i + 1, ordered[i].second->score, ordered[i].second->hero});
    }
    const auto own = accounts.find(viewer);
    if (own == accounts.end()) return board;
    std::uint64_t ahead = 0;
    for (const auto& [email, account] : accounts) {
      const bool before = account.score > own->second.score ||
                          (account.score == own->second.score && account.reachedAs < own->second.reachedAs);
      ahead += before ? 1 : 0;
    }
    if (ahead >= topCount) board.own = BoardRow{own->second.nick, ahead + 1, own->second.score, own->second.hero};
    return board;
  }

  std::vector<std::string> emails() const {
    std::vector<std::string> all;
    for (const auto& [email, account] : accounts) all.push_back(email);
    return all;
  }

 private:
  struct Account {
    std::string nick;
    std::uint32_t score = 0;
    std::uint32_t hero = 0;
    std::uint64_t reachedAs = 0;
  };
  std::map<std::string, Account> accounts;
  std::uint64_t reached = 0;
};

std::string shown(const Board& board) {
  std::ostringstream out;
  for (const auto& row : board.top) out << row.position << ':' << row.nick << '/' << row.score << '/' << row.hero << ' ';
  if (board.own) out << "| " << board.own->position << ':' << board.own->nick << '/' << board.own->score << '/' << board.own->hero;
  return out.str();
}

constexpr const char* SEEDED_HASH = "$argon2id$v=19$m=65536,t=2,p=1$c2VlZGVk$c2VlZGVk";

// Random sends on a small score range, so that ties are many, with nicks and heroes changing.
void playRandomly(RankingStore& store, BoardModel& model, std::mt19937& random, int sends, int players) {
  std::uniform_int_distribution<int> player(0, players - 1), score(0, 40), hero(0, 3);
  for (int i = 0; i < sends; ++i) {
    const int who = player(random);
    const ScoreRecord record{"p" + std::to_string(who) + "@example.com",
                             "Nick" + std::to_string(who) + "v" + std::to_string(i % 3),
                             static_cast<std::uint32_t>(score(random)),
                             static_cast<std::uint32_t>(hero(random)),
                             0,
                             0,
                             0,
                             "android"};
    ASSERT_EQ(store.saveScore(record, SEEDED_HASH), RankingStore::SaveResult::SAVED);
    model.saved(record);
  }
}

void expectBoardsAgree(RankingStore& store, const BoardModel& model, const std::string& when) {
  EXPECT_EQ(shown(store.board(10, "")), shown(model.expected(10, ""))) << when;
  for (const std::string& viewer : model.emails()) {
    EXPECT_EQ(shown(store.board(10, viewer)), shown(model.expected(10, viewer))) << when << ", viewer " << viewer;
  }
  EXPECT_EQ(shown(store.board(10, "nobody@example.com")), shown(model.expected(10, ""))) << when;
}

class RankIndexTest : public test::BackendTest {};

TEST_P(RankIndexTest, RanksAndTiesAgreeWithABruteForceCountOnRandomBoards) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    test::ServiceRig board(GetParam());
    BoardModel model;
    std::mt19937 random(seed);
    playRandomly(board.store(), model, random, 400, 60);
    expectBoardsAgree(board.store(), model, "seed " + std::to_string(seed));
    // A restart builds the index from the database again and must find the same order.
    RankingBackend restarted(board.database.location(), board.clock.reader(), AttemptLimits{}, board.database.indexSettings());
    expectBoardsAgree(restarted.store(), model, "after a restart, seed " + std::to_string(seed));
  }
}

TEST_P(RankIndexTest, AnEmptyBoardAndATopThatFitsInTheReply) {
  EXPECT_EQ(shown(rig->store().board(10, "")), "");
  BoardModel model;
  std::mt19937 random(7);
  playRandomly(rig->store(), model, random, 5, 5);
  expectBoardsAgree(rig->store(), model, "five players");
}

INSTANTIATE_TEST_SUITE_P(Backends, RankIndexTest, test::allBackends(), test::backendName);

// A Redis server of the test's own, which it may kill and start again on the same port.
class OwnRedis {
 public:
  OwnRedis() : directory(), port(freePort()) { start(); }
  ~OwnRedis() { stop(); }
  OwnRedis(const OwnRedis&) = delete;
  OwnRedis& operator=(const OwnRedis&) = delete;

  void start() {
    std::vector<std::string> command{serverProgram(), "--bind", "127.0.0.1", "--port", std::to_string(port),
                                     "--save", "", "--appendonly", "no", "--dir", (directory / "").string(),
                                     "--protected-mode", "yes"};
    std::vector<char*> argv;
    for (auto& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) throw std::runtime_error("cannot start redis-server");
    // Until it answers: a bounded wait for readiness, not a measurement.
    for (int attempt = 0; attempt < 200; ++attempt) {
      try {
        RedisConnection probe(address());
        if (probe.command({"PING"}).text == "PONG") return;
      } catch (const RedisError&) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("redis-server did not come up");
  }

  void kill() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }

  RedisAddress address() const {
    RedisAddress address;
    address.host = "127.0.0.1";
    address.port = port;
    return address;
  }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port); }

  static std::string serverProgram() {
    const char* program = std::getenv("QUIB_TEST_REDIS_SERVER");
    return program ? program : "";
  }

 private:
  void stop() { kill(); }
  static int freePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&where), sizeof where);
    socklen_t length = sizeof where;
    getsockname(probe, reinterpret_cast<sockaddr*>(&where), &length);
    close(probe);
    return ntohs(where.sin_port);
  }

  test::TemporaryDirectory directory;
  int port;
  pid_t pid = -1;
};

// Waits (bounded) until the index answers from Redis again; false if it never does.
bool servesFromRedisSoon(RankingBackend& backend) {
  auto* redis = dynamic_cast<RedisRankIndex*>(backend.index());
  for (int attempt = 0; redis && attempt < 1200; ++attempt) {
    if (redis->servingFromRedis()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class RedisLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto reason = test::unavailable(Backend::POSTGRES)) GTEST_SKIP() << *reason;
    if (OwnRedis::serverProgram().empty()) {
      GTEST_SKIP() << "QUIB_TEST_REDIS_SERVER is not set: run the tests under scripts/with-redis";
    }
    redis = std::make_unique<OwnRedis>();
    settings.redisUrl = redis->url();
    backend = std::make_unique<RankingBackend>(database.uri(), AttemptLimiter::systemTime, AttemptLimits{}, settings, log);
  }

  test::PostgresTestDatabase database;
  std::unique_ptr<OwnRedis> redis;
  IndexSettings settings;
  std::ostringstream log;
  std::unique_ptr<RankingBackend> backend;
};

TEST_F(RedisLossTest, AFlushedIndexIsRebuiltAndFetchesMeanwhileComeFromTheDatabase) {
  ASSERT_TRUE(servesFromRedisSoon(*backend));
  BoardModel model;
  std::mt19937 random(11);
  playRandomly(backend->store(), model, random, 300, 50);
  RedisConnection(redis->address()).command({"FLUSHALL"});
  // The first fetch after the flush sees the board gone and is answered by PostgreSQL.
  expectBoardsAgree(backend->store(), model, "right after the flush");
  playRandomly(backend->store(), model, random, 50, 50);
  ASSERT_TRUE(servesFromRedisSoon(*backend)) << log.str();
  expectBoardsAgree(backend->store(), model, "after the rebuild");
  EXPECT_NE(log.str().find("rebuilding the rank index"), std::string::npos) << log.str();
}

TEST_F(RedisLossTest, AnIndexOfThisBoardInAnEarlierMemberLayoutIsRebuiltNotMisread) {
  ASSERT_TRUE(servesFromRedisSoon(*backend));
  BoardModel model;
  std::mt19937 random(23);
  playRandomly(backend->store(), model, random, 200, 40);
  const std::string epoch = dynamic_cast<PostgresRankingStore&>(backend->database()).epoch();
  backend.reset();

  // As an earlier release left it: members of sequence, hero and nick only, and the database's
  // epoch as it is.
  RedisConnection direct(redis->address());
  const std::string board = "{quib-ranking}:board", accounts = "{quib-ranking}:accounts";
  static constexpr std::size_t SEQUENCE = 16, SCORE = 8;
  const auto earlier = [&](const std::string& member) {
    return member.substr(0, SEQUENCE) + member.substr(SEQUENCE + SCORE);
  };
  const RedisValue members = direct.command({"ZRANGE", board, "0", "-1", "WITHSCORES"});
  ASSERT_FALSE(members.elements.empty());
  for (std::size_t i = 0; i + 1 < members.elements.size(); i += 2) {
    const std::string& member = members.elements[i].text;
    direct.command({"ZREM", board, member});
    direct.command({"ZADD", board, members.elements[i + 1].text, earlier(member)});
  }
  const RedisValue held = direct.command({"HGETALL", accounts});
  for (std::size_t i = 0; i + 1 < held.elements.size(); i += 2) {
    const std::string& value = held.elements[i + 1].text;
    const std::size_t bar = value.find('|');
    direct.command(
        {"HSET", accounts, held.elements[i].text, value.substr(0, bar + 1) + earlier(value.substr(bar + 1))});
  }
  direct.command({"SET", "{quib-ranking}:epoch", epoch});

  backend = std::make_unique<RankingBackend>(database.uri(), AttemptLimiter::systemTime, AttemptLimits{}, settings, log);
  ASSERT_TRUE(servesFromRedisSoon(*backend)) << log.str();
  EXPECT_NE(log.str().find("rebuilding the rank index"), std::string::npos) << log.str();
  expectBoardsAgree(backend->store(), model, "after the start on the earlier layout");
}

TEST_F(RedisLossTest, KilledMidBurstNoAcceptedScoreIsLostAndRanksAreRightAfterwards) {
  ASSERT_TRUE(servesFromRedisSoon(*backend));
  static constexpr int THREADS = 4;
  static constexpr int SENDS_PER_THREAD = 150;
  std::vector<std::vector<ScoreRecord>> accepted(THREADS);
  std::atomic<int> sent{0};
  {
    std::vector<std::jthread> senders;
    for (int thread = 0; thread < THREADS; ++thread) {
      senders.emplace_back([&, thread] {
        std::mt19937 random(static_cast<unsigned>(100 + thread));
        std::uniform_int_distribution<int> score(0, 60);
        for (int i = 0; i < SENDS_PER_THREAD; ++i) {
          // Each thread its own players, so the order of one account's sends is known.
          const ScoreRecord record{"t" + std::to_string(thread) + "p" + std::to_string(i % 25) + "@example.com",
                                   "T" + std::to_string(thread) + "P" + std::to_string(i % 25),
                                   static_cast<std::uint32_t>(score(random)), 1, 0, 0, 0, "android"};
          if (backend->store().saveScore(record, SEEDED_HASH) == RankingStore::SaveResult::SAVED) {
            accepted[static_cast<std::size_t>(thread)].push_back(record);
          }
          backend->store().board(10, record.email);
          ++sent;
        }
      });
    }
    while (sent < THREADS * SENDS_PER_THREAD / 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    redis->kill();
  }
  redis->start();
  ASSERT_TRUE(servesFromRedisSoon(*backend)) << log.str();

  // Equal scores of different threads were reached in an order only the database knows, so the
  // model takes that order from the database; everything else (which accounts, their best
  // scores, the count ahead) is checked against what the senders saw accepted.
  std::map<std::string, std::uint32_t> best;
  for (const auto& records : accepted) {
    for (const auto& record : records) best[record.email] = std::max(best[record.email], record.score);
  }
  std::vector<AccountRow> stored;
  backend->database().forEachAccount([&](const AccountRow& row) { stored.push_back(row); });
  ASSERT_EQ(stored.size(), best.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].score, best[stored[i].email]) << stored[i].email;
    const Board board = backend->store().board(10, stored[i].email);
    const std::uint64_t position = board.own ? board.own->position : [&] {
      for (const auto& row : board.top) {
        if (row.nick == stored[i].nick) return row.position;
      }
      return std::uint64_t{0};
    }();
    EXPECT_EQ(position, i + 1) << stored[i].email;
  }
  EXPECT_NE(log.str().find("is not usable"), std::string::npos) << log.str();
}

TEST_F(RedisLossTest, AnUpdateThatNeverReachedRedisIsRepairedByTheNextStart) {
  ASSERT_TRUE(servesFromRedisSoon(*backend));
  BoardModel model;
  std::mt19937 random(5);
  playRandomly(backend->store(), model, random, 100, 20);
  // As if an instance saved a score and ended before it updated Redis.
  database.query(
      "UPDATE accounts SET score = 999, score_seq = nextval('score_order'), row_version = nextval('row_versions') "
      "WHERE email = 'p3@example.com'");
  backend.reset();
  backend = std::make_unique<RankingBackend>(database.uri(), AttemptLimiter::systemTime, AttemptLimits{}, settings, log);
  bool repaired = false;
  for (int attempt = 0; attempt < 1200 && !repaired; ++attempt) {
    const Board board = backend->store().board(1, "");
    repaired = !board.top.empty() && board.top[0].score == 999;
    if (!repaired) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(repaired) << log.str();
  EXPECT_NE(log.str().find("repair pass over the rank index done"), std::string::npos) << log.str();
  auto* redisIndex = dynamic_cast<RedisRankIndex*>(backend->index());
  ASSERT_TRUE(redisIndex);
  EXPECT_TRUE(redisIndex->servingFromRedis()) << "the repair runs while fetches come from Redis";
}

// A source whose fetches wait until the test lets them go, so fetches can be held under way.
class HeldStore final : public RankingStore {
 public:
  explicit HeldStore(RankingStore& wrapped) : inner(wrapped) {}
  std::optional<std::string> findPasswordHash(const std::string& email) override { return inner.findPasswordHash(email); }
  using RankingStore::saveScore;
  SaveResult saveScore(const ScoreRecord& record, const std::string& hash, AccountRow& saved) override {
    return inner.saveScore(record, hash, saved);
  }
  bool replacePasswordHash(const std::string& email, const std::string& oldHash,
                           const std::string& newHash) override {
    return inner.replacePasswordHash(email, oldHash, newHash);
  }
  Board board(std::size_t topCount, const std::string& viewerEmail) override {
    {
      std::unique_lock lock(guard);
      ++waiting;
      changed.notify_all();
      changed.wait(lock, [this] { return released; });
    }
    return inner.board(topCount, viewerEmail);
  }
  void forEachAccount(const std::function<void(const AccountRow&)>& visit) override { inner.forEachAccount(visit); }
  std::uint64_t importAccounts(const std::vector<AccountRow>& rows) override { return inner.importAccounts(rows); }

  void waitForWaiting(int count) {
    std::unique_lock lock(guard);
    changed.wait(lock, [&] { return waiting >= count; });
  }
  void release() {
    std::lock_guard lock(guard);
    released = true;
    changed.notify_all();
  }

 private:
  RankingStore& inner;
  std::mutex guard;
  std::condition_variable changed;
  int waiting = 0;
  bool released = false;
};

TEST_F(RedisLossTest, WhileRedisIsDownAtMostTheFallbackLimitOfFetchesGoToTheDatabaseAndTheRestAreBusy) {
  backend.reset();
  redis->kill();
  RankingBackend plain(database.uri());
  plain.database().saveScore({"a@example.com", "Anna", 30, 1, 0, 0, 0, "android"}, SEEDED_HASH);
  HeldStore held(plain.database());
  std::ostringstream indexLog;
  static constexpr unsigned LIMIT = 2;
  RedisRankIndex index(redis->address(), LIMIT, held, [] { return std::string("epoch"); }, indexLog);
  IndexedRankingStore store(plain.database(), index, false);
  PasswordHasher hasher(PasswordHasher::Cost::STANDARD);
  RankingService service(store, hasher, plain.limiter());

  std::vector<std::jthread> fetching;
  std::vector<RankingReply> replies(LIMIT);
  for (unsigned i = 0; i < LIMIT; ++i) {
    fetching.emplace_back([&, i] { replies[i] = service.answer(test::fetchFields("a@example.com")); });
  }
  held.waitForWaiting(static_cast<int>(LIMIT));
  const RankingReply beyond = service.answer(test::fetchFields("a@example.com"));
  EXPECT_EQ(beyond.outcome, RankingReply::Outcome::BUSY);
  EXPECT_EQ(beyond.fields, (platform::FormFields{{"success", "busy"}}));
  // Sends go on meanwhile.
  EXPECT_EQ(service.answer(test::sendFields("b@example.com", "secret", "Bert", 20)).outcome,
            RankingReply::Outcome::ACCEPTED);
  held.release();
  fetching.clear();
  for (const auto& reply : replies) {
    EXPECT_EQ(test::rowsOf(reply.fields), (std::vector<test::ShownRow>{{"Anna", "30", "1", "1"}, {"Bert", "20", "0", "2"}}));
  }
  EXPECT_NE(indexLog.str().find("at most 2 at once"), std::string::npos) << indexLog.str();
}

// Fetches that arrive together share one script call; these put such batches together by hand
// and by many viewers fetching at once. A generous fallback limit, so every fetch that meets a
// lost Redis is answered by the database instead of turned away.
class RedisBatchedFetchTest : public RedisLossTest {
 protected:
  static constexpr unsigned VIEWER_THREADS = 16;

  void SetUp() override {
    settings.fallbackLimit = 4 * VIEWER_THREADS;
    RedisLossTest::SetUp();
  }

  RedisRankIndex& redisIndex() {
    auto* index = dynamic_cast<RedisRankIndex*>(backend->index());
    if (!index) throw std::logic_error("no Redis index");
    return *index;
  }

  // Every viewer of the board, one who has no row and none at all, with top counts in turn.
  static std::vector<FetchBatcher::Fetch> everyViewer(const BoardModel& model, const std::vector<std::size_t>& counts) {
    std::vector<std::string> viewers = model.emails();
    viewers.push_back("");
    viewers.push_back("nobody@example.com");
    std::vector<FetchBatcher::Fetch> fetches;
    for (std::size_t i = 0; i < viewers.size(); ++i) fetches.push_back({counts[i % counts.size()], viewers[i], {}});
    return fetches;
  }

  static std::vector<FetchBatcher::Fetch*> pointersTo(std::vector<FetchBatcher::Fetch>& fetches) {
    std::vector<FetchBatcher::Fetch*> batch;
    for (auto& fetch : fetches) batch.push_back(&fetch);
    return batch;
  }

  // Each thread fetches every viewer's board, starting at a different viewer, until told to stop
  // (after one round at least); each answer must be the model's, whichever way it was answered.
  void fetchFromManyThreads(const BoardModel& model, const std::atomic<bool>& stop, std::atomic<int>& answered) {
    const std::vector<std::string> viewers = model.emails();
    std::vector<std::jthread> threads;
    for (unsigned thread = 0; thread < VIEWER_THREADS; ++thread) {
      threads.emplace_back([&, thread] {
        for (int round = 0; round == 0 || !stop; ++round) {
          for (std::size_t i = 0; i < viewers.size(); ++i) {
            const std::string& viewer = viewers[(i + thread * 7) % viewers.size()];
            try {
              EXPECT_EQ(shown(backend->store().board(10, viewer)), shown(model.expected(10, viewer))) << "viewer " << viewer;
            } catch (const BusyError&) {
              ADD_FAILURE() << "busy within the fallback limit, viewer " << viewer;
            }
            ++answered;
          }
        }
      });
    }
  }
};

TEST_F(RedisBatchedFetchTest, OneCallAnswersEveryViewerAsABruteForceCountDoes) {
  ASSERT_TRUE(servesFromRedisSoon(*backend));
  struct Round {
    int sends;
    int players;
  };
  // The board grows from fewer accounts than the top rows to many ties at every score.
  const Round rounds[] = {{5, 5}, {150, 30}, {400, 120}};
  const std::vector<std::vector<std::size_t>> topCounts = {{10}, {10, 3, 1, 0}};
  BoardModel model;
  std::mt19937 random(31);
  for (const Round& round : rounds) {
    playRandomly(backend->store(), model, random, round.sends, round.players);
    for (const auto& counts : topCounts) {
      std::vector<FetchBatcher::Fetch> fetches = everyViewer(model, counts);
      redisIndex().answerTogether(pointersTo(fetches));
      for (const auto& fetch : fetches) {
        ASSERT_TRUE(fetch.answer) << log.str();
        EXPECT_EQ(shown(*fetch.answer), shown(model.expected(fetch.topCount, fetch.viewerEmail)))
            << "viewer '" << fetch.viewerEmail << "', top " << fetch.topCount << ", " << model.emails().size() << " accounts";
      }
    }
  }
  EXPECT_TRUE(redisIndex().servingFromRedis());
}

TEST_F(RedisBatchedFetchTest, ABatchThatMeetsRedisGoneAnswersNobodyAndEachFetchThenComesFromTheDatabase) {
  ASSERT_TRUE(servesFromRedisSoon(*backend));
  BoardModel model;
  std::mt19937 random(37);
  playRandomly(backend->store(), model, random, 200, 40);
  redis->kill();
  std::vector<FetchBatcher::Fetch> fetches = everyViewer(model, {10});
  for (auto& fetch : fetches) fetch.answer = Board{};  // a stale answer must not survive the failure
  redisIndex().answerTogether(pointersTo(fetches));
  for (const auto& fetch : fetches) EXPECT_FALSE(fetch.answer) << "viewer '" << fetch.viewerEmail << "'";
  EXPECT_FALSE(redisIndex().servingFromRedis());
  expectBoardsAgree(backend->store(), model, "while Redis is gone");
}

TEST_F(RedisBatchedFetchTest, ManyViewersAtOnceEachGetTheirOwnRankAndTheTrueTopRows) {
  ASSERT_TRUE(servesFromRedisSoon(*backend));
  BoardModel model;
  std::mt19937 random(41);
  playRandomly(backend->store(), model, random, 500, 150);
  const std::atomic<bool> stop{true};
  std::atomic<int> answered{0};
  fetchFromManyThreads(model, stop, answered);
  EXPECT_EQ(answered, static_cast<int>(VIEWER_THREADS * model.emails().size()));
  EXPECT_TRUE(redisIndex().servingFromRedis()) << log.str();
}

TEST_F(RedisBatchedFetchTest, RedisKilledWhileManyViewersFetchLosesNoAnswerAndGivesNoWrongOne) {
  ASSERT_TRUE(servesFromRedisSoon(*backend));
  BoardModel model;
  std::mt19937 random(43);
  playRandomly(backend->store(), model, random, 300, 80);
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0};
  std::jthread viewers([&] { fetchFromManyThreads(model, stop, answered); });
  const auto waitForAnswers = [&](int more) {
    const int until = answered + more;
    while (answered < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  waitForAnswers(500);
  redis->kill();
  waitForAnswers(500);
  redis->start();
  ASSERT_TRUE(servesFromRedisSoon(*backend)) << log.str();
  waitForAnswers(500);
  stop = true;
  viewers.join();
  EXPECT_NE(log.str().find("is not usable"), std::string::npos) << log.str();
  expectBoardsAgree(backend->store(), model, "after Redis came back");
}

TEST(PostgresWithoutIndexTest, ALargeBoardIsNamedInOneLineAtStartAndASmallOneIsNot) {
  if (const auto reason = test::unavailable(Backend::POSTGRES)) GTEST_SKIP() << *reason;
  test::PostgresTestDatabase database;
  std::vector<AccountRow> rows;
  for (std::uint64_t i = 0; i <= RankingBackend::LARGE_BOARD_ACCOUNTS; ++i) {
    AccountRow row;
    row.email = "p" + std::to_string(i) + "@example.com";
    row.nick = "Nick";
    row.score = static_cast<std::uint32_t>(i % 1000);
    row.platform = "android";
    row.passwordHash = SEEDED_HASH;
    rows.push_back(std::move(row));
    if (i + 1 == RankingBackend::LARGE_BOARD_ACCOUNTS) {
      RankingBackend(database.uri()).database().importAccounts(rows);
      rows.clear();
      std::ostringstream log;
      RankingBackend small(database.uri(), AttemptLimiter::systemTime, AttemptLimits{}, IndexSettings{}, log);
      EXPECT_EQ(log.str(), "") << "exactly the limit is still a small board";
    }
  }
  RankingBackend(database.uri()).database().importAccounts(rows);
  std::ostringstream log;
  RankingBackend large(database.uri(), AttemptLimiter::systemTime, AttemptLimits{}, IndexSettings{}, log);
  EXPECT_NE(log.str().find("the board holds 100001 accounts; without --redis"), std::string::npos) << log.str();
  std::ostringstream indexed;
  IndexSettings withRedis;
  withRedis.withIndex = false;
  RankingBackend tool(database.uri(), AttemptLimiter::systemTime, AttemptLimits{}, withRedis, indexed);
  EXPECT_EQ(indexed.str(), "") << "the export and import tools do not fetch";
}

TEST(RedisAddressTest, UrlsAndRefusals) {
  struct Case {
    const char* url;
    const char* shown;  // nullptr: refused
  };
  const Case cases[] = {
      {"redis://127.0.0.1", "redis://127.0.0.1:6379"},
      {"redis://cache.internal:6380/2", "redis://cache.internal:6380/2"},
      {"redis://[::1]:7000", "redis://[::1]:7000"},
      {"redis://127.0.0.1:6379?prefix=board_2", "redis://127.0.0.1:6379?prefix=board_2"},
      {"unix:/run/redis/redis.sock?db=3", "unix:/run/redis/redis.sock?db=3"},
      {"unix:///run/redis.sock", "unix:/run/redis.sock"},
      {"redis://:secret@127.0.0.1", nullptr},
      {"redis://user:secret@127.0.0.1", nullptr},
      {"redis://127.0.0.1:0", nullptr},
      {"redis://127.0.0.1:99999", nullptr},
      {"redis://127.0.0.1/x", nullptr},
      {"redis://127.0.0.1?prefix=a%20b", nullptr},
      {"redis://127.0.0.1?timeout=3", nullptr},
      {"unix:relative.sock", nullptr},
      {"http://127.0.0.1", nullptr},
      {"redis://", nullptr},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto address = RedisAddress::parse(c.url, error);
    if (c.shown) {
      ASSERT_TRUE(address) << c.url << ": " << error;
      EXPECT_EQ(address->shown(), c.shown) << c.url;
    } else {
      EXPECT_FALSE(address) << c.url;
      EXPECT_FALSE(error.empty()) << c.url;
      EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace ranking
