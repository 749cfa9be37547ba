#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RankingStore.h"
#include "SqliteDatabase.h"

namespace ranking {

// The leaderboard in one SQLite file (WAL journal), with a connection per concurrent caller.
class SqliteRankingStore final : public RankingStore {
 public:
  static constexpr int SCHEMA_VERSION = 1;

  // Creates the file and its schema when missing; refuses a file of a newer schema.
  explicit SqliteRankingStore(std::string path);

  std::optional<std::string> findPasswordHash(const std::string& email) override;
  SaveResult saveScore(const ScoreRecord& record, const std::string& passwordHash) override;
  Board board(std::size_t topCount, const std::string& viewerEmail) override;

 private:
  // A connection taken from the pool for one call, given back when the call ends.
  class Lease {
   public:
    explicit Lease(SqliteRankingStore& store);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqliteDatabase& operator*() { return *database; }

   private:
    SqliteRankingStore& store;
    std::unique_ptr<SqliteDatabase> database;
  };

  std::unique_ptr<SqliteDatabase> openConnection() const;
  void createSchema();
  static std::uint64_t positionOf(SqliteDatabase& database, std::int64_t score, std::int64_t sequence);

  std::string path;
  std::mutex poolMutex;
  std::vector<std::unique_ptr<SqliteDatabase>> idle;
};

}  // namespace ranking
