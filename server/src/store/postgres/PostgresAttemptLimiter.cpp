#include "PostgresAttemptLimiter.h"

namespace ranking {

namespace {

constexpr PostgresStatement LOCK_ACCOUNT{"lock_attempts", "SELECT pg_advisory_xact_lock($1, hashtext($2))"};
constexpr PostgresStatement FORGET_OLD{"forget_attempts",
                                       "DELETE FROM login_attempts WHERE email = $1 AND at_ms <= $2"};
constexpr PostgresStatement COUNT_RECENT{"count_attempts", "SELECT count(*) FROM login_attempts WHERE email = $1"};
constexpr PostgresStatement ADD_ATTEMPT{"add_attempt",
                                        "INSERT INTO login_attempts (email, at_ms, pending) VALUES ($1, $2, $3)"};
// Reservations of one account are alike, so settling ends the oldest.
constexpr PostgresStatement END_RESERVATION{"end_reservation", R"sql(
DELETE FROM login_attempts
WHERE id = (SELECT id FROM login_attempts WHERE email = $1 AND pending ORDER BY id LIMIT 1)
)sql"};
constexpr PostgresStatement SWEEP{"sweep_attempts", "DELETE FROM login_attempts WHERE at_ms <= $1"};

std::string millisecondsOf(std::chrono::system_clock::time_point time) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

}  // namespace

PostgresAttemptLimiter::PostgresAttemptLimiter(PostgresConnectionPool& connections, Clock clock)
    : connections(connections), clock(std::move(clock)) {}

void PostgresAttemptLimiter::lockAccount(PostgresConnection& connection, const std::string& account) const {
  connection.run(LOCK_ACCOUNT, {std::to_string(ACCOUNT_LOCK_KEY), account});
}

bool PostgresAttemptLimiter::reserve(const std::string& account) {
  const auto now = clock();
  sweepIfDue(now);
  PostgresConnectionPool::Lease lease(connections);
  PostgresConnection& connection = *lease;
  PostgresConnection::Transaction transaction(connection);
  lockAccount(connection, account);
  connection.run(FORGET_OLD, {account, millisecondsOf(now - WINDOW)});
  const auto recent = connection.run(COUNT_RECENT, {account}).integer(0, 0);
  if (static_cast<std::size_t>(recent) >= MAX_WRONG_ATTEMPTS) {
    transaction.commit();
    return false;
  }
  connection.run(ADD_ATTEMPT, {account, millisecondsOf(now), "true"});
  transaction.commit();
  return true;
}

void PostgresAttemptLimiter::settle(const std::string& account, bool passwordWrong) {
  const auto now = clock();
  PostgresConnectionPool::Lease lease(connections);
  PostgresConnection& connection = *lease;
  PostgresConnection::Transaction transaction(connection);
  lockAccount(connection, account);
  connection.run(END_RESERVATION, {account});
  if (passwordWrong) connection.run(ADD_ATTEMPT, {account, millisecondsOf(now), "false"});
  transaction.commit();
}

// Accounts that are never tried again would keep their last rows forever without this.
void PostgresAttemptLimiter::sweepIfDue(std::chrono::system_clock::time_point now) {
  if (!sweeps.due(now)) return;
  PostgresConnectionPool::Lease lease(connections);
  (*lease).run(SWEEP, {millisecondsOf(now - WINDOW)});
}

}  // namespace ranking
