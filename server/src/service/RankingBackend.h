#pragma once
#include <memory>
#include <string>

#include "AttemptLimiter.h"
#include "RankingStore.h"

namespace ranking {

class PostgresConnectionPool;
class SqliteConnectionPool;

// The leaderboard's database as --db names it: a postgresql:// (or postgres://) URI is a
// PostgreSQL database, anything else the path of an SQLite file. Holds its store and its attempt
// limit, both kept in that database.
class RankingBackend {
 public:
  // Opens the database and brings its schema up to date; throws StoreError when it cannot.
  explicit RankingBackend(const std::string& location, AttemptLimiter::Clock clock = AttemptLimiter::systemTime,
                          const AttemptLimits& limits = {});
  ~RankingBackend();
  RankingBackend(const RankingBackend&) = delete;
  RankingBackend& operator=(const RankingBackend&) = delete;

  static bool isPostgres(const std::string& location);

  RankingStore& store() { return *rankingStore; }
  AttemptLimiter& limiter() { return *attemptLimiter; }
  // The location fit for a log: an SQLite path as given, a URI without its password.
  const std::string& shownLocation() const { return shown; }

 private:
  // In this order, so the store and the limiter go before the connections they use.
  std::unique_ptr<SqliteConnectionPool> sqliteConnections;
  std::unique_ptr<PostgresConnectionPool> postgresConnections;
  std::unique_ptr<RankingStore> rankingStore;
  std::unique_ptr<AttemptLimiter> attemptLimiter;
  std::string shown;
};

}  // namespace ranking
