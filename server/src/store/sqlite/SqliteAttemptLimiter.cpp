#include "SqliteAttemptLimiter.h"

namespace ranking {

namespace {

constexpr const char* FORGET_OLD = "DELETE FROM login_attempts WHERE email = ?1 AND at_ms <= ?2";
constexpr const char* COUNT_RECENT = "SELECT COUNT(*) FROM login_attempts WHERE email = ?1";
constexpr const char* ADD_ATTEMPT = "INSERT INTO login_attempts (email, at_ms, pending) VALUES (?1, ?2, ?3)";
// Reservations of one account are alike, so settling ends the oldest.
constexpr const char* END_RESERVATION = R"sql(
DELETE FROM login_attempts
WHERE id = (SELECT id FROM login_attempts WHERE email = ?1 AND pending = 1 ORDER BY id LIMIT 1)
)sql";
constexpr const char* SWEEP = "DELETE FROM login_attempts WHERE at_ms <= ?1";

std::int64_t millisecondsOf(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

SqliteAttemptLimiter::SqliteAttemptLimiter(SqliteConnectionPool& connections, Clock clock)
    : connections(connections), clock(std::move(clock)) {}

bool SqliteAttemptLimiter::reserve(const std::string& account) {
  const auto now = clock();
  sweepIfDue(now);
  SqliteConnectionPool::Lease lease(connections);
  SqliteDatabase& database = *lease;
  // The write lock from the start: two processes must not both count nine and both add a tenth.
  SqliteDatabase::Transaction transaction(database, SqliteDatabase::Transaction::Kind::WRITE);
  {
    SqliteDatabase::Use forget(database, FORGET_OLD);
    forget->bind(1, account).bind(2, millisecondsOf(now - WINDOW));
    forget->step();
  }
  std::int64_t recent = 0;
  {
    SqliteDatabase::Use count(database, COUNT_RECENT);
    count->bind(1, account);
    count->step();
    recent = count->integer(0);
  }
  if (static_cast<std::size_t>(recent) >= MAX_WRONG_ATTEMPTS) {
    transaction.commit();
    return false;
  }
  {
    SqliteDatabase::Use add(database, ADD_ATTEMPT);
    add->bind(1, account).bind(2, millisecondsOf(now)).bind(3, std::int64_t{1});
    add->step();
  }
  transaction.commit();
  return true;
}

void SqliteAttemptLimiter::settle(const std::string& account, bool passwordWrong) {
  const auto now = clock();
  SqliteConnectionPool::Lease lease(connections);
  SqliteDatabase& database = *lease;
  SqliteDatabase::Transaction transaction(database, SqliteDatabase::Transaction::Kind::WRITE);
  {
    SqliteDatabase::Use end(database, END_RESERVATION);
    end->bind(1, account);
    end->step();
  }
  if (passwordWrong) {
    SqliteDatabase::Use add(database, ADD_ATTEMPT);
    add->bind(1, account).bind(2, millisecondsOf(now)).bind(3, std::int64_t{0});
    add->step();
  }
  transaction.commit();
}

// Accounts that are never tried again would keep their last rows forever without this.
void SqliteAttemptLimiter::sweepIfDue(std::chrono::system_clock::time_point now) {
  if (!sweeps.due(now)) return;
  SqliteConnectionPool::Lease lease(connections);
  SqliteDatabase::Use sweep(*lease, SWEEP);
  sweep->bind(1, millisecondsOf(now - WINDOW));
  sweep->step();
}

}  // namespace ranking
