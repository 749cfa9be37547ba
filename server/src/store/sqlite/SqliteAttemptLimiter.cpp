/*
 * Limits password checks and new accounts by counting rows of a recent time window in SQLite, so
 * processes sharing the database share the limits. reserve comes before a password check and
 * writes a pending attempt; settle comes after it and turns that row into a wrong attempt or into
 * a known source for the account. knownFrom records a known source without a reservation, and
 * admitNewAccount counts new accounts per source. The counts have no time condition of their own:
 * old rows are deleted first, in the same transaction.
 */
#include "SqliteAttemptLimiter.h"

namespace ranking {

namespace {

// These numbers are stored in the kind column, so changing them would change the meaning of rows
// already written.
enum SourceEvent : std::int64_t { PASSWORD_CHECK = 0, NEW_ACCOUNT = 1 };

// A row exactly as old as the window is deleted too, so an attempt counts for strictly less than
// WINDOW.
constexpr const char* FORGET_OLD_OF_ACCOUNT = "DELETE FROM login_attempts WHERE email = ?1 AND at_ms <= ?2";
constexpr const char* FORGET_OLD_OF_SOURCE = "DELETE FROM login_attempts WHERE source = ?1 AND at_ms <= ?2";
constexpr const char* FORGET_OLD_EVENTS = "DELETE FROM source_events WHERE source = ?1 AND at_ms <= ?2";
constexpr const char* COUNT_EVENTS = "SELECT COUNT(*) FROM source_events WHERE source = ?1 AND kind = ?2";
// This and the two other counts on login_attempts include pending rows, so a check still running
// weighs as much as a wrong password.
constexpr const char* COUNT_WRONG_OF_SOURCE = "SELECT COUNT(*) FROM login_attempts WHERE source = ?1";
constexpr const char* COUNT_WRONG_OF_ACCOUNT_AND_SOURCE =
    "SELECT COUNT(*) FROM login_attempts WHERE email = ?1 AND source = ?2";
constexpr const char* COUNT_WRONG_OF_ACCOUNT = "SELECT COUNT(*) FROM login_attempts WHERE email = ?1";
constexpr const char* IS_KNOWN_SOURCE = "SELECT COUNT(*) FROM account_sources WHERE email = ?1 AND source = ?2";
constexpr const char* ADD_ATTEMPT =
    "INSERT INTO login_attempts (email, source, at_ms, pending) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* ADD_EVENT = "INSERT INTO source_events (source, kind, at_ms) VALUES (?1, ?2, ?3)";
// A repeated success moves at_ms forward, so a source's age runs from its latest success, not its
// first.
constexpr const char* KNOW_SOURCE = R"sql(
INSERT INTO account_sources (email, source, at_ms) VALUES (?1, ?2, ?3)
ON CONFLICT (email, source) DO UPDATE SET at_ms = excluded.at_ms
)sql";
// Reservations of one account from one source are alike, so settling ends the oldest.
constexpr const char* END_RESERVATION = R"sql(
DELETE FROM login_attempts
WHERE id = (SELECT id FROM login_attempts WHERE email = ?1 AND source = ?2 AND pending = 1 ORDER BY id LIMIT 1)
)sql";
// The sweeps cover every account and source, unlike the deletes above, which touch only those of
// the current request.
constexpr const char* SWEEP_ATTEMPTS = "DELETE FROM login_attempts WHERE at_ms <= ?1";
constexpr const char* SWEEP_EVENTS = "DELETE FROM source_events WHERE at_ms <= ?1";
constexpr const char* SWEEP_SOURCES = "DELETE FROM account_sources WHERE at_ms <= ?1";

std::int64_t millisecondsOf(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// Fits only statements whose ?1 is text and ?2 a number, such as the three FORGET_OLD ones.
void run(SqliteDatabase& database, const char* sql, const std::string& text, std::int64_t number) {
  SqliteDatabase::Use statement(database, sql);
  statement->bind(1, text).bind(2, number);
  statement->step();
}

// COUNT(*) yields one row even when nothing matches, so column 0 can be read without checking the
// step.
std::size_t count(SqliteDatabase& database, const char* sql, const std::string& first) {
  SqliteDatabase::Use statement(database, sql);
  statement->bind(1, first);
  statement->step();
  return static_cast<std::size_t>(statement->integer(0));
}

std::size_t count(SqliteDatabase& database, const char* sql, const std::string& first, const std::string& second) {
  SqliteDatabase::Use statement(database, sql);
  statement->bind(1, first).bind(2, second);
  statement->step();
  return static_cast<std::size_t>(statement->integer(0));
}

std::size_t countEvents(SqliteDatabase& database, const std::string& source, SourceEvent kind) {
  SqliteDatabase::Use statement(database, COUNT_EVENTS);
  statement->bind(1, source).bind(2, std::int64_t{kind});
  statement->step();
  return static_cast<std::size_t>(statement->integer(0));
}

void addEvent(SqliteDatabase& database, const std::string& source, SourceEvent kind, std::int64_t at) {
  SqliteDatabase::Use statement(database, ADD_EVENT);
  statement->bind(1, source).bind(2, std::int64_t{kind}).bind(3, at);
  statement->step();
}

// pending marks a reservation whose outcome is not known yet; END_RESERVATION looks only at such
// rows.
void addAttempt(SqliteDatabase& database, const std::string& account, const std::string& source, std::int64_t at,
                bool pending) {
  SqliteDatabase::Use statement(database, ADD_ATTEMPT);
  statement->bind(1, account).bind(2, source).bind(3, at).bind(4, std::int64_t{pending ? 1 : 0});
  statement->step();
}

// Attempt counts need not survive a power cut the way scores must (losing the last second of them
// loses nothing a player sent), so their commits skip the flush to disk that scores wait for.
class RelaxedDurability {
 public:
  // Must be created before a transaction begins and destroyed after it ends, because SQLite does
  // not change this setting inside one. Callers get that order by declaring it between the lease
  // and the transaction, which also restores FULL before the lease ends.
  explicit RelaxedDurability(SqliteDatabase& givenDatabase) : database(givenDatabase) {
    database.execute("PRAGMA synchronous = NORMAL");
  }
  ~RelaxedDurability() {
    try {
      // The connection goes back to the pool, where its next user may be saving a score that needs
      // the full flush.
      database.execute("PRAGMA synchronous = FULL");
    } catch (const std::exception&) {
      // The connection is broken anyway; the next one opened starts at FULL.
    }
  }
  RelaxedDurability(const RelaxedDurability&) = delete;
  RelaxedDurability& operator=(const RelaxedDurability&) = delete;

 private:
  SqliteDatabase& database;
};

}  // namespace

SqliteAttemptLimiter::SqliteAttemptLimiter(SqliteConnectionPool& givenConnections, Clock givenClock,
                                           const AttemptLimits& givenLimits)
    : connections(givenConnections), clock(std::move(givenClock)), limits(givenLimits) {}

bool SqliteAttemptLimiter::reserve(const std::string& account, const std::string& source) {
  const auto now = clock();
  // Runs before this call takes its own lease, so one request never holds two connections at once.
  sweepIfDue(now);
  const std::int64_t windowStart = millisecondsOf(now - WINDOW);
  SqliteConnectionPool::Lease lease(connections);
  SqliteDatabase& database = *lease;
  RelaxedDurability relaxed(database);
  // The write lock from the start: two processes must not both count nine and both add a tenth.
  SqliteDatabase::Transaction transaction(database, SqliteDatabase::Transaction::Kind::WRITE);
  run(database, FORGET_OLD_OF_ACCOUNT, account, windowStart);
  run(database, FORGET_OLD_OF_SOURCE, source, windowStart);
  run(database, FORGET_OLD_EVENTS, source, windowStart);
  // A known source skips the last check, so wrong guesses from elsewhere cannot lock an account's
  // owner out; the three limits tied to the source still hold for it. Each comparison is strict:
  // with a limit of 10, nine rows let a tenth in, and ten rows refuse the next.
  const bool allowed =
      countEvents(database, source, PASSWORD_CHECK) < limits.sourceChecks &&
      count(database, COUNT_WRONG_OF_SOURCE, source) < limits.sourceWrong &&
      count(database, COUNT_WRONG_OF_ACCOUNT_AND_SOURCE, account, source) < limits.accountSourceWrong &&
      (count(database, IS_KNOWN_SOURCE, account, source) > 0 ||
       count(database, COUNT_WRONG_OF_ACCOUNT, account) < limits.accountWrong);
  // A refused request writes no row, so asking again while blocked does not prolong the block.
  if (allowed) {
    // Counted before the password is checked, so parallel requests cannot all slip in under the
    // limit. If settle never follows, the row counts until it leaves the window.
    addAttempt(database, account, source, millisecondsOf(now), true);
    addEvent(database, source, PASSWORD_CHECK, millisecondsOf(now));
  }
  // Commits after a refusal as well, to keep the deletions of old rows.
  transaction.commit();
  return allowed;
}

void SqliteAttemptLimiter::settle(const std::string& account, const std::string& source, bool passwordWrong) {
  const auto now = clock();
  SqliteConnectionPool::Lease lease(connections);
  SqliteDatabase& database = *lease;
  RelaxedDurability relaxed(database);
  SqliteDatabase::Transaction transaction(database, SqliteDatabase::Transaction::Kind::WRITE);
  {
    // Deletes at most one row. When the reservation has already aged out, the subquery finds
    // nothing and the rest proceeds as usual.
    SqliteDatabase::Use end(database, END_RESERVATION);
    end->bind(1, account).bind(2, source);
    end->step();
  }
  // A wrong password gets a new row stamped with the present time, in the same transaction that
  // removes the reservation, so no other process sees the count dip in between. A right one leaves
  // only its PASSWORD_CHECK event behind; earlier wrong attempts stay until they age out.
  if (passwordWrong) {
    addAttempt(database, account, source, millisecondsOf(now), false);
  } else {
    SqliteDatabase::Use know(database, KNOW_SOURCE);
    know->bind(1, account).bind(2, source).bind(3, millisecondsOf(now));
    know->step();
  }
  transaction.commit();
}

// A single statement is its own transaction, so none is opened here. Any pending reservation is
// left as it is.
void SqliteAttemptLimiter::knownFrom(const std::string& account, const std::string& source) {
  SqliteConnectionPool::Lease lease(connections);
  RelaxedDurability relaxed(*lease);
  SqliteDatabase::Use know(*lease, KNOW_SOURCE);
  know->bind(1, account).bind(2, source).bind(3, millisecondsOf(clock()));
  know->step();
}

bool SqliteAttemptLimiter::admitNewAccount(const std::string& source) {
  const auto now = clock();
  sweepIfDue(now);
  SqliteConnectionPool::Lease lease(connections);
  SqliteDatabase& database = *lease;
  RelaxedDurability relaxed(database);
  SqliteDatabase::Transaction transaction(database, SqliteDatabase::Transaction::Kind::WRITE);
  // Deletes old events of both kinds, which is fine because reserve uses the same window.
  run(database, FORGET_OLD_EVENTS, source, millisecondsOf(now - WINDOW));
  const bool allowed = countEvents(database, source, NEW_ACCOUNT) < limits.sourceNewAccounts;
  // The place is taken on admission, under the same write lock as the count, so two processes
  // cannot both take the last one. Nothing here gives it back later.
  if (allowed) addEvent(database, source, NEW_ACCOUNT, millisecondsOf(now));
  transaction.commit();
  return allowed;
}

// Accounts and sources that are never seen again would keep their last rows forever without this.
void SqliteAttemptLimiter::sweepIfDue(std::chrono::system_clock::time_point now) {
  if (!sweeps.due(now)) return;
  SqliteConnectionPool::Lease lease(connections);
  // Each delete commits by itself; if one fails, the rows left over wait for a later sweep. Known
  // sources have their own lifetime, TRUSTED_FOR, and IS_KNOWN_SOURCE does not look at at_ms, so a
  // source stays known until this removes it. The duration casts give the three pairs one type, as
  // the braced list requires.
  for (const auto& [sql, age] : {std::pair{SWEEP_ATTEMPTS, std::chrono::system_clock::duration(WINDOW)},
                                 std::pair{SWEEP_EVENTS, std::chrono::system_clock::duration(WINDOW)},
                                 std::pair{SWEEP_SOURCES, std::chrono::system_clock::duration(TRUSTED_FOR)}}) {
    SqliteDatabase::Use sweep(*lease, sql);
    sweep->bind(1, millisecondsOf(now - age));
    sweep->step();
  }
}

}  // namespace ranking
