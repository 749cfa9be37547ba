/*
 * Builds the storage side of the service from one location string: connections, store, attempt
 * limiter and, if wanted, a rank index with a store wrapped around it. A PostgreSQL URI gets an
 * index only through Redis, while any other location is opened as an SQLite file with its index in
 * memory. Each part refers to those made before it, so the order of construction matters.
 */
#include "RankingBackend.h"

#include "MemoryRankIndex.h"
#include "PostgresAttemptLimiter.h"
#include "PostgresConnection.h"
#include "RedisRankIndex.h"
#include "PostgresConnectionPool.h"
#include "PostgresRankingStore.h"
#include "SqliteAttemptLimiter.h"
#include "SqliteConnectionPool.h"
#include "SqliteRankingStore.h"

namespace ranking {

RankingBackend::RankingBackend(const std::string& location, AttemptLimiter::Clock clock,
                               const AttemptLimits& limits, const IndexSettings& index, std::ostream& log) {
  if (isPostgres(location)) {
    postgresConnections = std::make_unique<PostgresConnectionPool>(location);
    shown = postgresConnections->shownName();
    auto postgres = std::make_unique<PostgresRankingStore>(*postgresConnections);
    // Taken before the pointer moves into rankingStore. The object itself stays where it is, so
    // the epoch callback below can go on using this reference.
    PostgresRankingStore& postgresStore = *postgres;
    rankingStore = std::move(postgres);
    attemptLimiter = std::make_unique<PostgresAttemptLimiter>(*postgresConnections, std::move(clock), limits);
    if (!index.redisUrl.empty() && index.withIndex) {
      std::string error;
      auto address = RedisAddress::parse(index.redisUrl, error);
      // A malformed Redis URL stops construction, with the parser's own reason as the message.
      if (!address) throw StoreError(error);
      address->password = index.redisPassword;
      rankIndex = std::make_unique<RedisRankIndex>(
          std::move(*address), index.fallbackLimit, *rankingStore, [&postgresStore] { return postgresStore.epoch(); },
          log);
      indexedStore = std::make_unique<IndexedRankingStore>(*rankingStore, *rankIndex, false);
    } else if (index.withIndex) {
      // Without Redis, the accounts are counted once at startup, just to decide on the warning.
      PostgresConnectionPool::Lease lease(*postgresConnections);
      const auto accounts = static_cast<std::uint64_t>((*lease).runOnce("SELECT count(*) FROM accounts").integer(0, 0));
      if (accounts > LARGE_BOARD_ACCOUNTS) {
        log << "ranking-server: the board holds " << accounts
            << " accounts; without --redis every fetch counts along it in PostgreSQL (slow on large boards)"
            << std::endl;
      }
    }
  } else {
    // Refused rather than ignored, so a setting without effect does not go unnoticed.
    if (!index.redisUrl.empty()) throw StoreError("--redis goes with a PostgreSQL database (--db postgresql://...)");
    sqliteConnections = std::make_unique<SqliteConnectionPool>(location);
    shown = location;
    rankingStore = std::make_unique<SqliteRankingStore>(*sqliteConnections);
    attemptLimiter = std::make_unique<SqliteAttemptLimiter>(*sqliteConnections, std::move(clock), limits);
    if (index.withIndex) {
      rankIndex = std::make_unique<MemoryRankIndex>(*rankingStore);
      indexedStore = std::make_unique<IndexedRankingStore>(*rankingStore, *rankIndex, true);
    }
  }
}

RankingBackend::~RankingBackend() = default;

bool RankingBackend::isPostgres(const std::string& location) { return PostgresConnectionPool::isUri(location); }

}  // namespace ranking
