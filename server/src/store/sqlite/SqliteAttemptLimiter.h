#pragma once
#include "AttemptLimiter.h"
#include "PruneSchedule.h"
#include "SqliteConnectionPool.h"

namespace ranking {

// The attempt limits in the leaderboard's SQLite file (tables login_attempts, source_events and
// account_sources, made by SqliteRankingStore), so they outlive a restart and hold for every
// process serving the file. A login_attempts row is a check under way (pending) or a wrong
// password; a source_events row a password check or a new account. Rows a WINDOW old no longer
// count and are swept out; a check whose process died leaves a pending row that counts until then.
class SqliteAttemptLimiter final : public AttemptLimiter {
 public:
  explicit SqliteAttemptLimiter(SqliteConnectionPool& connections, Clock clock = systemTime,
                                const AttemptLimits& limits = {});

  bool reserve(const std::string& account, const std::string& source) override;
  void settle(const std::string& account, const std::string& source, bool passwordWrong) override;
  bool admitNewAccount(const std::string& source) override;
  void knownFrom(const std::string& account, const std::string& source) override;

 private:
  void sweepIfDue(std::chrono::system_clock::time_point now);

  SqliteConnectionPool& connections;
  Clock clock;
  AttemptLimits limits;
  PruneSchedule sweeps{WINDOW};
};

}  // namespace ranking
