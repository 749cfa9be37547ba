#include "RankingBackend.h"

#include "PostgresAttemptLimiter.h"
#include "PostgresConnectionPool.h"
#include "PostgresRankingStore.h"
#include "SqliteAttemptLimiter.h"
#include "SqliteConnectionPool.h"
#include "SqliteRankingStore.h"

namespace ranking {

RankingBackend::RankingBackend(const std::string& location, AttemptLimiter::Clock clock,
                               const AttemptLimits& limits) {
  if (isPostgres(location)) {
    postgresConnections = std::make_unique<PostgresConnectionPool>(location);
    shown = postgresConnections->shownName();
    rankingStore = std::make_unique<PostgresRankingStore>(*postgresConnections);
    attemptLimiter = std::make_unique<PostgresAttemptLimiter>(*postgresConnections, std::move(clock), limits);
  } else {
    sqliteConnections = std::make_unique<SqliteConnectionPool>(location);
    shown = location;
    rankingStore = std::make_unique<SqliteRankingStore>(*sqliteConnections);
    attemptLimiter = std::make_unique<SqliteAttemptLimiter>(*sqliteConnections, std::move(clock), limits);
  }
}

RankingBackend::~RankingBackend() = default;

bool RankingBackend::isPostgres(const std::string& location) { return PostgresConnectionPool::isUri(location); }

}  // namespace ranking
