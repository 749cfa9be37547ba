#pragma once
#include "AttemptLimiter.h"
#include "PostgresConnectionPool.h"
#include "PruneSchedule.h"

namespace ranking {

// The attempt limits in the leaderboard's PostgreSQL database (tables login_attempts,
// source_events and account_sources, made by PostgresRankingStore), so they hold across all
// instances of the service. A login_attempts row is a check under way (pending) or a wrong
// password; a source_events row a password check or a new account. Rows a WINDOW old no longer
// count and are swept out; a check whose instance died leaves a pending row that counts until then.
class PostgresAttemptLimiter final : public AttemptLimiter {
 public:
  // pg_advisory_xact_lock(SOURCE_LOCK_KEY, hashtext(source)) and then
  // pg_advisory_xact_lock(ACCOUNT_LOCK_KEY, hashtext(email)) make the counts and the new rows one
  // step for all instances; always in that order, so two steps never wait for each other in a
  // circle. Two keys that share a hash only wait for each other.
  static constexpr int ACCOUNT_LOCK_KEY = 0x51'75'69'02;
  static constexpr int SOURCE_LOCK_KEY = 0x51'75'69'03;

  explicit PostgresAttemptLimiter(PostgresConnectionPool& connections, Clock clock = systemTime,
                                  const AttemptLimits& limits = {});

  bool reserve(const std::string& account, const std::string& source) override;
  void settle(const std::string& account, const std::string& source, bool passwordWrong) override;
  bool admitNewAccount(const std::string& source) override;
  void knownFrom(const std::string& account, const std::string& source) override;

 private:
  void sweepIfDue(std::chrono::system_clock::time_point now);

  PostgresConnectionPool& connections;
  Clock clock;
  AttemptLimits limits;
  PruneSchedule sweeps{WINDOW};
};

}  // namespace ranking
