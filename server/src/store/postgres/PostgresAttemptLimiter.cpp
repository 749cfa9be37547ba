/*
 * Decides from database rows whether a password check or a new account may go ahead, and records
 * it when it may. A caller asks reserve first, which leaves a pending row on success, and then
 * reports the outcome to settle, which swaps that row for a wrong password or a remembered source.
 * reserve and admitNewAccount lock, delete aged rows, count and insert in one transaction, so the
 * attempts and events they count lie within the WINDOW.
 */
#include "PostgresAttemptLimiter.h"

namespace ranking {

namespace {

// Values of source_events.kind, as text because parameters travel that way. COUNT_FOR_CHECK spells
// the 0 out in its SQL, so the two must change together.
constexpr const char* PASSWORD_CHECK = "0";
constexpr const char* NEW_ACCOUNT = "1";

// The lock lasts until the transaction ends, by commit or rollback, so nothing releases it.
// Outside a transaction it would be gone as soon as this statement finished.
constexpr PostgresStatement LOCK{"lock_attempts", "SELECT pg_advisory_xact_lock($1, hashtext($2))"};
// The bound is inclusive: with a window of 60000 ms and now at 100000, a row at 40000 goes and one
// at 40001 stays.
constexpr PostgresStatement FORGET_OLD_OF_ACCOUNT{"forget_attempts",
                                                  "DELETE FROM login_attempts WHERE email = $1 AND at_ms <= $2"};
constexpr PostgresStatement FORGET_OLD_OF_SOURCE{"forget_source_attempts",
                                                 "DELETE FROM login_attempts WHERE source = $1 AND at_ms <= $2"};
constexpr PostgresStatement FORGET_OLD_EVENTS{"forget_events",
                                              "DELETE FROM source_events WHERE source = $1 AND at_ms <= $2"};
// One round trip for every count a check needs.
constexpr PostgresStatement COUNT_FOR_CHECK{"count_for_check", R"sql(
SELECT (SELECT count(*) FROM source_events WHERE source = $2 AND kind = 0),
       (SELECT count(*) FROM login_attempts WHERE source = $2),
       (SELECT count(*) FROM login_attempts WHERE email = $1 AND source = $2),
       (SELECT count(*) FROM account_sources WHERE email = $1 AND source = $2),
       (SELECT count(*) FROM login_attempts WHERE email = $1)
)sql"};
constexpr PostgresStatement COUNT_EVENTS{"count_events",
                                         "SELECT count(*) FROM source_events WHERE source = $1 AND kind = $2"};
constexpr PostgresStatement ADD_ATTEMPT{
    "add_attempt", "INSERT INTO login_attempts (email, source, at_ms, pending) VALUES ($1, $2, $3, $4)"};
constexpr PostgresStatement ADD_EVENT{"add_event", "INSERT INTO source_events (source, kind, at_ms) VALUES ($1, $2, $3)"};
constexpr PostgresStatement KNOW_SOURCE{"know_source", R"sql(
INSERT INTO account_sources (email, source, at_ms) VALUES ($1, $2, $3)
ON CONFLICT (email, source) DO UPDATE SET at_ms = excluded.at_ms
)sql"};
// Reservations of one account from one source are alike, so settling ends the oldest.
constexpr PostgresStatement END_RESERVATION{"end_reservation", R"sql(
DELETE FROM login_attempts
WHERE id = (SELECT id FROM login_attempts WHERE email = $1 AND source = $2 AND pending ORDER BY id LIMIT 1)
)sql"};
constexpr PostgresStatement SWEEP_ATTEMPTS{"sweep_attempts", "DELETE FROM login_attempts WHERE at_ms <= $1"};
constexpr PostgresStatement SWEEP_EVENTS{"sweep_events", "DELETE FROM source_events WHERE at_ms <= $1"};
constexpr PostgresStatement SWEEP_SOURCES{"sweep_sources", "DELETE FROM account_sources WHERE at_ms <= $1"};

std::string millisecondsOf(std::chrono::system_clock::time_point time) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

std::size_t countAt(const PostgresResult& result, int column) {
  return static_cast<std::size_t>(result.integer(0, column));
}

}  // namespace

PostgresAttemptLimiter::PostgresAttemptLimiter(PostgresConnectionPool& givenConnections, Clock givenClock,
                                               const AttemptLimits& givenLimits)
    : connections(givenConnections), clock(std::move(givenClock)), limits(givenLimits) {}

bool PostgresAttemptLimiter::reserve(const std::string& account, const std::string& source) {
  const auto now = clock();
  // Runs before the lease below, so the sweep has given its connection back by then and one call
  // never holds two.
  sweepIfDue(now);
  const std::string windowStart = millisecondsOf(now - WINDOW);
  PostgresConnectionPool::Lease lease(connections);
  PostgresConnection& connection = *lease;
  // Declared after the lease, so an exception rolls back first and the lease can then return an
  // idle connection to the pool.
  PostgresConnection::Transaction transaction(connection);
  connection.run(LOCK, {std::to_string(SOURCE_LOCK_KEY), source});
  connection.run(LOCK, {std::to_string(ACCOUNT_LOCK_KEY), account});
  connection.run(FORGET_OLD_OF_ACCOUNT, {account, windowStart});
  connection.run(FORGET_OLD_OF_SOURCE, {source, windowStart});
  connection.run(FORGET_OLD_EVENTS, {source, windowStart});
  const auto counts = connection.run(COUNT_FOR_CHECK, {account, source});
  // Pending rows count like wrong passwords, so parallel checks can't pass a limit together: with
  // accountSourceWrong at 5, three wrong passwords and two checks under way refuse the next. A
  // source on record in account_sources skips the account's total over all sources, so wrong
  // passwords from elsewhere don't shut it out.
  const bool allowed = countAt(counts, 0) < limits.sourceChecks && countAt(counts, 1) < limits.sourceWrong &&
                       countAt(counts, 2) < limits.accountSourceWrong &&
                       (countAt(counts, 3) > 0 || countAt(counts, 4) < limits.accountWrong);
  if (allowed) {
    connection.run(ADD_ATTEMPT, {account, source, millisecondsOf(now), "true"});
    connection.run(ADD_EVENT, {source, PASSWORD_CHECK, millisecondsOf(now)});
  }
  // A refusal commits too: it adds no row, but its deletions of old rows stay.
  transaction.commit();
  return allowed;
}

// Call once for each reserve that returned true. After a refusal there is no row to settle, and
// END_RESERVATION could end one that belongs to another check.
void PostgresAttemptLimiter::settle(const std::string& account, const std::string& source, bool passwordWrong) {
  const auto now = clock();
  PostgresConnectionPool::Lease lease(connections);
  PostgresConnection& connection = *lease;
  PostgresConnection::Transaction transaction(connection);
  connection.run(LOCK, {std::to_string(ACCOUNT_LOCK_KEY), account});
  connection.run(END_RESERVATION, {account, source});
  if (passwordWrong) {
    connection.run(ADD_ATTEMPT, {account, source, millisecondsOf(now), "false"});
  } else {
    connection.run(KNOW_SOURCE, {account, source, millisecondsOf(now)});
  }
  transaction.commit();
}

// One statement is a transaction by itself. A repeat call only renews at_ms, which puts off
// SWEEP_SOURCES.
void PostgresAttemptLimiter::knownFrom(const std::string& account, const std::string& source) {
  PostgresConnectionPool::Lease lease(connections);
  (*lease).run(KNOW_SOURCE, {account, source, millisecondsOf(clock())});
}

bool PostgresAttemptLimiter::admitNewAccount(const std::string& source) {
  const auto now = clock();
  sweepIfDue(now);
  PostgresConnectionPool::Lease lease(connections);
  PostgresConnection& connection = *lease;
  PostgresConnection::Transaction transaction(connection);
  // Without the lock, two callers could both count the last free place as theirs. No account's
  // rows are touched, so the account lock is not needed.
  connection.run(LOCK, {std::to_string(SOURCE_LOCK_KEY), source});
  connection.run(FORGET_OLD_EVENTS, {source, millisecondsOf(now - WINDOW)});
  const bool allowed = countAt(connection.run(COUNT_EVENTS, {source, NEW_ACCOUNT}), 0) < limits.sourceNewAccounts;
  if (allowed) connection.run(ADD_EVENT, {source, NEW_ACCOUNT, millisecondsOf(now)});
  transaction.commit();
  return allowed;
}

// Accounts and sources that are never seen again would keep their last rows forever without this.
void PostgresAttemptLimiter::sweepIfDue(std::chrono::system_clock::time_point now) {
  if (!sweeps.due(now)) return;
  // No transaction spans the three deletes: each commits alone, so a sweep cut short keeps what it
  // has done.
  PostgresConnectionPool::Lease lease(connections);
  (*lease).run(SWEEP_ATTEMPTS, {millisecondsOf(now - WINDOW)});
  (*lease).run(SWEEP_EVENTS, {millisecondsOf(now - WINDOW)});
  (*lease).run(SWEEP_SOURCES, {millisecondsOf(now - TRUSTED_FOR)});
}

}  // namespace ranking
