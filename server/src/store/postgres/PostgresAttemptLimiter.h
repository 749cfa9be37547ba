#pragma once
#include "AttemptLimiter.h"
#include "PostgresConnectionPool.h"
#include "PruneSchedule.h"

namespace ranking {

// The attempt limit in the leaderboard's PostgreSQL database (table login_attempts, made by
// PostgresRankingStore), so it holds across all instances of the service. A row is a check under
// way (pending) or a wrong password; rows a WINDOW old no longer count and are swept out. A check
// whose instance died leaves a pending row that counts until then.
class PostgresAttemptLimiter final : public AttemptLimiter {
 public:
  // pg_advisory_xact_lock(ACCOUNT_LOCK_KEY, hashtext(email)) makes an account's count and its new
  // row one step for all instances. Two accounts that share a hash only wait for each other.
  static constexpr int ACCOUNT_LOCK_KEY = 0x51'75'69'02;

  explicit PostgresAttemptLimiter(PostgresConnectionPool& connections, Clock clock = systemTime);

  bool reserve(const std::string& account) override;
  void settle(const std::string& account, bool passwordWrong) override;

 private:
  void lockAccount(PostgresConnection& connection, const std::string& account) const;
  void sweepIfDue(std::chrono::system_clock::time_point now);

  PostgresConnectionPool& connections;
  Clock clock;
  PruneSchedule sweeps{WINDOW};
};

}  // namespace ranking
