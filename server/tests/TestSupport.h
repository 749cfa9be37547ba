#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PasswordHasher.h"
#include "PostgresConnection.h"
#include "PostgresConnectionPool.h"
#include "RankingBackend.h"
#include "RankingService.h"
#include "SqliteDatabase.h"
#include "protocol/FormCodec.h"

namespace ranking::test {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ranking-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return root / name; }

 private:
  std::filesystem::path root;
};

// Time that moves only when a test says so.
class ManualClock {
 public:
  std::chrono::system_clock::time_point now() const { return current; }
  void advance(std::chrono::system_clock::duration by) { current += by; }
  AttemptLimiter::Clock reader() const {
    return [this] { return now(); };
  }

 private:
  std::chrono::system_clock::time_point current{std::chrono::hours(24 * 365 * 50)};
};

// SQLITE: the file with its index in memory. POSTGRES: the database alone. POSTGRES_REDIS: the
// database with the rank index in Redis.
enum class Backend { SQLITE, POSTGRES, POSTGRES_REDIS };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  switch (info.param) {
    case Backend::SQLITE:
      return "Sqlite";
    case Backend::POSTGRES:
      return "Postgres";
    case Backend::POSTGRES_REDIS:
      break;
  }
  return "PostgresRedis";
}

inline void PrintTo(Backend backend, std::ostream* out) {
  *out << (backend == Backend::SQLITE ? "SQLite" : backend == Backend::POSTGRES ? "PostgreSQL" : "PostgreSQL+Redis");
}

// Every backend, for suites that the rank index must not change.
inline auto allBackends() { return ::testing::Values(Backend::SQLITE, Backend::POSTGRES, Backend::POSTGRES_REDIS); }

// The Redis server that scripts/with-redis starts for the tests, and its password.
inline std::optional<std::string> redisServerUrl() {
  const char* url = std::getenv("QUIB_TEST_REDIS_URL");
  if (!url || !*url) return std::nullopt;
  return url;
}
inline std::string redisServerPassword() {
  const char* password = std::getenv("QUIB_TEST_REDIS_PASSWORD");
  return password ? password : "";
}

// The PostgreSQL server that scripts/with-postgres starts for the tests.
inline std::optional<std::string> postgresServerUri() {
  const char* uri = std::getenv("QUIB_TEST_POSTGRES_URL");
  if (!uri || !*uri) return std::nullopt;
  return uri;
}

// Why a test on `backend` cannot run here, or nothing when it can.
inline std::optional<std::string> unavailable(Backend backend) {
  if (backend != Backend::SQLITE && !postgresServerUri()) {
    return "QUIB_TEST_POSTGRES_URL is not set: run the tests under scripts/with-postgres for the PostgreSQL backend";
  }
  if (backend == Backend::POSTGRES_REDIS && !redisServerUrl()) {
    return "QUIB_TEST_REDIS_URL is not set: run the tests under scripts/with-redis for the Redis rank index";
  }
  return std::nullopt;
}

// A database of its own on the test server, so tests can run at once; dropped afterwards with
// everything in it.
class PostgresTestDatabase {
 public:
  PostgresTestDatabase() : serverUri(postgresServerUri().value()) {
    std::random_device random;
    name = "quib_test_" + std::to_string(getpid()) + "_" + std::to_string(random() % 1'000'000'000);
    PostgresConnection(serverUri).execute(("CREATE DATABASE " + name).c_str());
    databaseUri = PostgresConnectionPool::withDatabase(serverUri, name);
  }
  ~PostgresTestDatabase() {
    try {
      PostgresConnection(serverUri).execute(("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str());
    } catch (const std::exception& error) {
      ADD_FAILURE() << "cannot drop test database " << name << ": " << error.what();
    }
  }
  PostgresTestDatabase(const PostgresTestDatabase&) = delete;
  PostgresTestDatabase& operator=(const PostgresTestDatabase&) = delete;

  const std::string& uri() const { return databaseUri; }
  const std::string& databaseName() const { return name; }
  // The URI without its password, and the password, for a command line and PGPASSWORD.
  std::string uriWithoutPassword() const {
    const std::size_t userStart = databaseUri.find("://") + 3;
    const std::size_t at = databaseUri.find('@');
    const std::size_t colon = databaseUri.find(':', userStart);
    if (at == std::string::npos || colon == std::string::npos || colon > at) return databaseUri;
    return databaseUri.substr(0, colon) + databaseUri.substr(at);
  }
  std::string password() const {
    const std::size_t userStart = databaseUri.find("://") + 3;
    const std::size_t at = databaseUri.find('@');
    const std::size_t colon = databaseUri.find(':', userStart);
    if (at == std::string::npos || colon == std::string::npos || colon > at) return {};
    return databaseUri.substr(colon + 1, at - colon - 1);
  }

  PostgresResult query(const std::string& sql) const { return PostgresConnection(databaseUri).runOnce(sql.c_str()); }

  // Every row of every table of the database, as text.
  std::string allRowsAsText() const {
    PostgresConnection connection(databaseUri);
    const auto tables = connection.runOnce(
        "SELECT quote_ident(table_schema) || '.' || quote_ident(table_name) FROM information_schema.tables "
        "WHERE table_schema NOT IN ('pg_catalog', 'information_schema')");
    std::string rows;
    for (std::size_t table = 0; table < tables.rows(); ++table) {
      const auto all = connection.runOnce(("SELECT t::text FROM " + tables.text(table, 0) + " t").c_str());
      for (std::size_t row = 0; row < all.rows(); ++row) rows += all.text(row, 0) + "\n";
    }
    return rows;
  }

 private:
  std::string serverUri;
  std::string name;
  std::string databaseUri;
};

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh, empty database for one test: an SQLite file in a temporary folder, or a database on
// the test PostgreSQL server.
class TestDatabase {
 public:
  explicit TestDatabase(Backend backend) {
    if (backend == Backend::SQLITE) {
      directory.emplace();
      where = (*directory / "ranking.sqlite3").string();
    } else {
      postgres.emplace();
      where = postgres->uri();
      if (backend == Backend::POSTGRES_REDIS) {
        // Keys of their own on the shared test Redis, named after the database.
        redisUrl = redisServerUrl().value() + "?prefix=" + postgres->databaseName();
      }
    }
  }

  // What --db takes.
  const std::string& location() const { return where; }
  // What --redis takes, or empty.
  const std::string& redis() const { return redisUrl; }

  // The index settings of this backend, for RankingBackend.
  IndexSettings indexSettings() const {
    IndexSettings settings;
    settings.redisUrl = redisUrl;
    if (!redisUrl.empty()) settings.redisPassword = redisServerPassword();
    return settings;
  }

  // All that the database keeps: the SQLite file with its journals, or every row in PostgreSQL.
  std::string storedBytes() const {
    if (postgres) return postgres->allRowsAsText();
    std::string stored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) stored += fileBytes(where + suffix);
    return stored;
  }

  // The first column of the first row of a query, as text.
  std::string scalar(const std::string& sql) const {
    if (postgres) return postgres->query(sql).text(0, 0);
    SqliteDatabase database(where);
    SqliteDatabase::Use query(database, sql.c_str());
    return query->step() ? query->text(0) : std::string();
  }

  // Runs SQL on the database behind the service's back, to set up a case.
  void execute(const std::string& sql) const {
    if (postgres) {
      postgres->query(sql);
    } else {
      SqliteDatabase(where).execute(sql.c_str());
    }
  }

 private:
  std::optional<TemporaryDirectory> directory;
  std::optional<PostgresTestDatabase> postgres;
  std::string where;
  std::string redisUrl;
};

// The whole service over a fresh database, with cheap password hashes and a manual clock.
struct ServiceRig {
  explicit ServiceRig(Backend kind, const AttemptLimits& givenLimits = {}) : database(kind), limits(givenLimits) {}

  RankingStore& store() { return backend.store(); }

  TestDatabase database;
  AttemptLimits limits;
  ManualClock clock;
  RankingBackend backend{database.location(), clock.reader(), limits, database.indexSettings()};
  PasswordHasher hasher{PasswordHasher::Cost::STANDARD};
  RankingService service{backend.store(), hasher, backend.limiter()};
};

// A test that runs once on each backend, each time on a fresh database; skipped, saying why,
// where the backend is not at hand.
class BackendTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (const auto reason = unavailable(GetParam())) GTEST_SKIP() << *reason;
    rig = std::make_unique<ServiceRig>(GetParam());
  }

  std::unique_ptr<ServiceRig> rig;
};

inline platform::FormFields sendFields(const std::string& email, const std::string& password, const std::string& nick,
                                       unsigned score, unsigned hero = 0, unsigned heroLevel = 0) {
  return {{"type", "sendRanking"},
          {"userId", email},
          {"userPass", password},
          {"userNick", nick},
          {"score", std::to_string(score)},
          {"plataform", "android"},
          {"charName", std::to_string(hero)},
          {"charLvl", std::to_string(heroLevel)},
          {"petName", "0"},
          {"petLvl", "0"}};
}

inline platform::FormFields fetchFields(const std::string& email) {
  return {{"type", "requestRanking"}, {"userId", email}};
}

inline std::string fieldOf(const platform::FormFields& fields, const std::string& name) {
  for (const auto& [fieldName, value] : fields) {
    if (fieldName == name) return value;
  }
  ADD_FAILURE() << "reply has no field " << name;
  return {};
}

// One leaderboard row as the game reads it from a reply.
struct ShownRow {
  std::string nick, score, character, ranking;
  bool operator==(const ShownRow&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
    return out << '{' << row.nick << ' ' << row.score << ' ' << row.character << ' ' << row.ranking << '}';
  }
};

inline std::vector<std::string> splitAtCommas(const std::string& list) {
  std::vector<std::string> parts;
  if (list.empty()) return parts;
  std::string part;
  std::istringstream in(list);
  while (std::getline(in, part, ',')) parts.push_back(part);
  if (list.back() == ',') parts.emplace_back();
  return parts;
}

// The rows of a successful fetch; fails the test when the four lists differ in length.
inline std::vector<ShownRow> rowsOf(const platform::FormFields& reply) {
  const auto nicks = splitAtCommas(fieldOf(reply, "nick"));
  const auto scores = splitAtCommas(fieldOf(reply, "score"));
  const auto characters = splitAtCommas(fieldOf(reply, "character"));
  const auto rankings = splitAtCommas(fieldOf(reply, "ranking"));
  EXPECT_EQ(nicks.size(), scores.size());
  EXPECT_EQ(nicks.size(), characters.size());
  EXPECT_EQ(nicks.size(), rankings.size());
  std::vector<ShownRow> rows;
  for (std::size_t i = 0; i < std::min({nicks.size(), scores.size(), characters.size(), rankings.size()}); ++i) {
    rows.push_back({nicks[i], scores[i], characters[i], rankings[i]});
  }
  return rows;
}

}  // namespace ranking::test
