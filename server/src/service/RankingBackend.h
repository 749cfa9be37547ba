#pragma once
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "AttemptLimiter.h"
#include "RankingStore.h"

namespace ranking {

class PostgresConnectionPool;
class PostgresRankingStore;
class SqliteConnectionPool;
class RankIndex;
class MemoryRankIndex;

// How fetches find positions. EMBEDDED: an index in this process's memory, built from the SQLite
// file at start (the only instance on that file). REDIS: a shared index in Redis in front of
// PostgreSQL. DATABASE: the database counts every fetch (PostgreSQL alone; small boards only).
struct IndexSettings {
  std::string redisUrl;  // empty: no Redis
  std::string redisPassword;
  unsigned fallbackLimit = 4;  // fetches answered by PostgreSQL at once while Redis is unusable
  bool withIndex = true;       // false for tools that only read or load the database
};

// The leaderboard's database as --db names it: a postgresql:// (or postgres://) URI is a
// PostgreSQL database, anything else the path of an SQLite file. Holds its store and its attempt
// limit, both kept in that database.
class RankingBackend {
 public:
  // Opens the database and brings its schema up to date; throws StoreError when it cannot.
  // Lines about the index (its mode, rebuilds, losses of Redis) go to `log`.
  explicit RankingBackend(const std::string& location, AttemptLimiter::Clock clock = AttemptLimiter::systemTime,
                          const AttemptLimits& limits = {}, const IndexSettings& index = {},
                          std::ostream& log = std::cerr);
  ~RankingBackend();
  RankingBackend(const RankingBackend&) = delete;
  RankingBackend& operator=(const RankingBackend&) = delete;

  static bool isPostgres(const std::string& location);

  // A PostgreSQL board above this many accounts without Redis gets a line at start: every fetch
  // counts along the board there.
  static constexpr std::uint64_t LARGE_BOARD_ACCOUNTS = 100'000;

  // Saves go to the database and then the index; fetches come from the index where there is one.
  RankingStore& store() { return indexedStore ? *indexedStore : *rankingStore; }
  // The rank index, or nothing where the database counts each fetch.
  RankIndex* index() { return rankIndex.get(); }
  // The database alone, bypassing any index.
  RankingStore& database() { return *rankingStore; }
  AttemptLimiter& limiter() { return *attemptLimiter; }
  // The location fit for a log: an SQLite path as given, a URI without its password.
  const std::string& shownLocation() const { return shown; }

 private:
  // In this order, so the store and the limiter go before the connections they use.
  std::unique_ptr<SqliteConnectionPool> sqliteConnections;
  std::unique_ptr<PostgresConnectionPool> postgresConnections;
  std::unique_ptr<RankingStore> rankingStore;  // the database's own
  std::unique_ptr<RankIndex> rankIndex;
  std::unique_ptr<RankingStore> indexedStore;  // rankingStore with fetches from rankIndex
  std::unique_ptr<AttemptLimiter> attemptLimiter;
  std::string shown;
};

}  // namespace ranking
