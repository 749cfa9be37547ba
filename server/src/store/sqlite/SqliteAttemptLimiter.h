#pragma once
#include "AttemptLimiter.h"
#include "PruneSchedule.h"
#include "SqliteConnectionPool.h"

namespace ranking {

// The attempt limit in the leaderboard's SQLite file (table login_attempts, made by
// SqliteRankingStore), so it outlives a restart and holds for every process serving the file. A
// row is a check under way (pending) or a wrong password; rows a WINDOW old no longer count and
// are swept out. A check whose process died leaves a pending row that counts until then.
class SqliteAttemptLimiter final : public AttemptLimiter {
 public:
  explicit SqliteAttemptLimiter(SqliteConnectionPool& connections, Clock clock = systemTime);

  bool reserve(const std::string& account) override;
  void settle(const std::string& account, bool passwordWrong) override;

 private:
  void sweepIfDue(std::chrono::system_clock::time_point now);

  SqliteConnectionPool& connections;
  Clock clock;
  PruneSchedule sweeps{WINDOW};
};

}  // namespace ranking
