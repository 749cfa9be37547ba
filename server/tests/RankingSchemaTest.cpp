/*
 * Checks what happens when a store is opened on a database that already exists, is newer, is being
 * set up by others at the same time, or dates from the first schema. The parameterised tests run
 * on SQLite and PostgreSQL and read the recorded version with raw SQL beside the store's own
 * interface. The SQLite tests at the end cover file permissions and the upgrade of an old file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "FieldRules.h"
#include "PostgresRankingStore.h"
#include "SqliteRankingStore.h"
#include "TestSupport.h"

namespace ranking {
namespace {

using test::Backend;

class RankingSchemaTest : public test::BackendTest {
 protected:
  // The schema version as each backend records it, and how a newer one is written there.
  std::string versionQuery() const {
    // SQLite keeps a single number in the file, while the PostgreSQL table can hold several rows,
    // of which the highest counts.
    return GetParam() == Backend::SQLITE ? "PRAGMA user_version" : "SELECT max(version) FROM schema_version";
  }
  std::string newerVersionStatement() const {
    return GetParam() == Backend::SQLITE ? "PRAGMA user_version = 99"
                                         : "INSERT INTO schema_version (version) VALUES (99)";
  }
  std::string currentVersion() const {
    return std::to_string(GetParam() == Backend::SQLITE ? SqliteRankingStore::SCHEMA_VERSION
                                                         : PostgresRankingStore::SCHEMA_VERSION);
  }
};

TEST_P(RankingSchemaTest, AnotherInstanceOrARestartFindsTheSameBoard) {
  ASSERT_EQ(rig->service.answer(test::sendFields("runner@example.com", "secret", "Runner", 4200, 2)).outcome,
            RankingReply::Outcome::ACCEPTED);
  // Opens the same database while the rig still holds its own connection, so this stands for a
  // second instance as much as for a restart.
  RankingBackend reopened(rig->database.location(), rig->clock.reader());
  const Board board = reopened.store().board(10, "");
  ASSERT_EQ(board.top.size(), 1u);
  EXPECT_EQ(board.top[0].nick, "Runner");
  EXPECT_EQ(board.top[0].score, 4200u);
  EXPECT_EQ(reopened.store().findPasswordHash("runner@example.com"),
            rig->store().findPasswordHash("runner@example.com"));
  EXPECT_EQ(rig->database.scalar(versionQuery()), currentVersion());
}

TEST_P(RankingSchemaTest, ADatabaseOfANewerSchemaIsRefused) {
  rig->database.execute(newerVersionStatement());
  try {
    RankingBackend newer(rig->database.location());
    // Reached only if the constructor did not throw. An exception other than StoreError is not
    // caught here and fails the test too.
    ADD_FAILURE() << "a newer schema was taken";
  } catch (const StoreError& error) {
    EXPECT_NE(std::string(error.what()).find("schema 99, newer than this server's"), std::string::npos)
        << error.what();
  }
}

TEST_P(RankingSchemaTest, InstancesStartingAtOnceOnAnEmptyDatabaseAllComeUp) {
  test::TestDatabase fresh(GetParam());
  static constexpr int INSTANCES = 6;
  // One slot per thread, made beforehand, so the threads write without a lock.
  std::vector<std::string> failures(INSTANCES);
  {
    std::vector<std::jthread> starting;
    for (int instance = 0; instance < INSTANCES; ++instance) {
      starting.emplace_back([&fresh, &failures, instance] {
        try {
          RankingBackend backend(fresh.location());
        } catch (const std::exception& error) {
          failures[static_cast<std::size_t>(instance)] = error.what();
        }
      });
    }
  }
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
  EXPECT_EQ(fresh.scalar(versionQuery()), currentVersion());
  // PostgreSQL gets a row per schema step, so the count equals the version only if no step was
  // recorded twice. SQLite has just the one number and nothing to count.
  if (GetParam() == Backend::POSTGRES) {
    EXPECT_EQ(fresh.scalar("SELECT count(*) FROM schema_version"), currentVersion()) << "each step applied once";
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, RankingSchemaTest, ::testing::Values(Backend::SQLITE, Backend::POSTGRES),
                         test::backendName);

// A file as the first release of the service left it: accounts only, user_version 1.
constexpr const char* FIRST_SQLITE_SCHEMA = R"sql(
CREATE TABLE accounts (
  id            INTEGER PRIMARY KEY,
  email         TEXT    NOT NULL UNIQUE,
  password_hash TEXT    NOT NULL,
  nick          TEXT    NOT NULL,
  score         INTEGER NOT NULL,
  hero          INTEGER NOT NULL,
  hero_level    INTEGER NOT NULL,
  pet           INTEGER NOT NULL,
  pet_level     INTEGER NOT NULL,
  platform      TEXT    NOT NULL,
  score_seq     INTEGER NOT NULL UNIQUE,
  created_at    INTEGER NOT NULL,
  score_at      INTEGER NOT NULL
);
CREATE INDEX accounts_by_rank ON accounts (score DESC, score_seq ASC);
INSERT INTO accounts VALUES (1, 'old@example.com', 'old-hash', 'Veteran', 900, 1, 2, 0, 0, 'android', 1, 0, 0);
PRAGMA user_version = 1;
)sql";

TEST(SqliteSchemaTest, ANewFileAndItsJournalsAreForTheOwnerOnly) {
  test::TemporaryDirectory directory;
  const std::string path = (directory / "board.sqlite3").string();
  // Under this mask new files commonly end up readable by everyone (0666 becomes 0644), so finding
  // 0600 shows that the store restricts them itself.
  const mode_t previous = umask(022);
  {
    test::ManualClock clock;
    RankingBackend backend(path, clock.reader());
    PasswordHasher hasher;
    RankingService service(backend.store(), hasher, backend.limiter());
    ASSERT_EQ(service.answer(test::sendFields("a@b.co", "secret", "Anna", 5)).outcome, RankingReply::Outcome::ACCEPTED);
    // Looked at while the backend is open, since SQLite normally removes the -wal and -shm files
    // when the last connection closes. Which ones exist depends on the journal mode, so absent
    // files are passed over.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      struct stat status{};
      if (stat((path + suffix).c_str(), &status) != 0) continue;
      EXPECT_EQ(status.st_mode & 0777, 0600u) << path << suffix;
    }
  }
  // The mask belongs to the whole process and would otherwise affect later tests.
  umask(previous);
}

TEST(SqliteSchemaTest, AFileOfTheFirstSchemaIsBroughtUpToDateAndKeepsItsAccounts) {
  test::TestDatabase database(Backend::SQLITE);
  // Has to run before the backend opens the file, so that opening finds version 1 and performs the
  // upgrade.
  database.execute(FIRST_SQLITE_SCHEMA);

  test::ManualClock clock;
  RankingBackend backend(database.location(), clock.reader());
  EXPECT_EQ(database.scalar("PRAGMA user_version"), std::to_string(SqliteRankingStore::SCHEMA_VERSION));
  EXPECT_EQ(backend.store().findPasswordHash("old@example.com"), "old-hash");
  const Board board = backend.store().board(10, "");
  ASSERT_EQ(board.top.size(), 1u);
  EXPECT_EQ(board.top[0].nick, "Veteran");
  EXPECT_EQ(board.top[0].score, 900u);
  // The old file held accounts only, so a working limiter shows that the upgrade added what it
  // needs. Each reserve() is settled as a wrong attempt, and once MAX_WRONG_ATTEMPTS are recorded
  // the next reserve() must be refused.
  for (std::size_t i = 0; i < AttemptLimiter::MAX_WRONG_ATTEMPTS; ++i) {
    ASSERT_TRUE(backend.limiter().reserve("old@example.com", "192.0.2.1"));
    backend.limiter().settle("old@example.com", "192.0.2.1", true);
  }
  EXPECT_FALSE(backend.limiter().reserve("old@example.com", "192.0.2.1"));
}

}  // namespace
}  // namespace ranking
