#pragma once
#include <string>

#include "PostgresConnectionPool.h"
#include "RankingStore.h"

namespace ranking {

// The leaderboard in a PostgreSQL database, shared by any number of service instances. Each call
// is one statement, so one transaction and one round trip; a send for an account that another
// instance is updating waits for that update's commit and builds on its result.
class PostgresRankingStore final : public RankingStore {
 public:
  // 1: accounts, the attempt limit's table. 2: attempt limits per source. 3: row versions and the
  // board's epoch.
  static constexpr int SCHEMA_VERSION = 3;
  // pg_advisory_xact_lock(key, 0) serialises schema changes of instances starting at once.
  static constexpr int SCHEMA_LOCK_KEY = 0x51'75'69'01;

  // Creates the schema when missing and brings an older one up to date, the tables of
  // PostgresAttemptLimiter included, as recorded in the table schema_version; refuses a database of
  // a newer schema. Throws StoreError when the database cannot be reached.
  explicit PostgresRankingStore(PostgresConnectionPool& connections);

  std::optional<std::string> findPasswordHash(const std::string& email) override;
  using RankingStore::saveScore;
  SaveResult saveScore(const ScoreRecord& record, const std::string& passwordHash, AccountRow& saved) override;
  bool replacePasswordHash(const std::string& email, const std::string& oldHash, const std::string& newHash) override;
  Board board(std::size_t topCount, const std::string& viewerEmail) override;
  void forEachAccount(const std::function<void(const AccountRow&)>& visit) override;
  std::uint64_t importAccounts(const std::vector<AccountRow>& rows) override;

  // Names this board; changes when an import rewrites it, so copies made before are known stale.
  std::string epoch();

 private:
  using Lease = PostgresConnectionPool::Lease;

  void migrate();

  PostgresConnectionPool& connections;
};

}  // namespace ranking
