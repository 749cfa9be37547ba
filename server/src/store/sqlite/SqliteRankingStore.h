#pragma once
#include <string>

#include "RankingStore.h"
#include "SqliteConnectionPool.h"

namespace ranking {

// The leaderboard in one SQLite file (WAL journal), with a connection per concurrent caller.
class SqliteRankingStore final : public RankingStore {
 public:
  // 1: accounts. 2: the attempt limit's table.
  static constexpr int SCHEMA_VERSION = 3;
  static constexpr int WAL_SWITCH_ATTEMPTS = 100;
  static constexpr int WAL_SWITCH_PAUSE_MS = 20;

  // Creates the file and its schema when missing and brings an older schema up to date, the tables
  // of SqliteAttemptLimiter included; refuses a file of a newer schema.
  explicit SqliteRankingStore(SqliteConnectionPool& connections);

  std::optional<std::string> findPasswordHash(const std::string& email) override;
  using RankingStore::saveScore;
  SaveResult saveScore(const ScoreRecord& record, const std::string& passwordHash, AccountRow& saved) override;
  bool replacePasswordHash(const std::string& email, const std::string& oldHash, const std::string& newHash) override;
  Board board(std::size_t topCount, const std::string& viewerEmail) override;
  void forEachAccount(const std::function<void(const AccountRow&)>& visit) override;
  std::uint64_t importAccounts(const std::vector<AccountRow>& rows) override;

 private:
  using Lease = SqliteConnectionPool::Lease;

  void migrate();
  static std::uint64_t positionOf(SqliteDatabase& database, std::int64_t score, std::int64_t sequence);

  SqliteConnectionPool& connections;
};

}  // namespace ranking
