/*
 * Keeps the leaderboard accounts in SQLite and works out their places. The constructor brings the
 * schema up to date before any other method can run; each public method then leases a connection
 * for the length of its call. The board is ordered by falling score and, among equals, by rising
 * score_seq, a number that saves and imports draw inside their write transaction. Reads that need
 * several statements share one snapshot, so their results agree with each other.
 */
#include "SqliteRankingStore.h"

#include <chrono>
#include <iterator>
#include <thread>

namespace ranking {

namespace {

// Schema steps, applied in order from the file's version (PRAGMA user_version) on; each is one
// version up. A step, once released, is never changed: files out there were made by it.
//
// 1: score_seq orders equal scores: it is taken from a counter each time an account's best score
// rises, so the score reached earlier has the smaller number.
// 2: the attempt limit, kept here so that it outlives a restart and holds for every process
// that serves this file.
// 3: attempt limits per source as well as per account: wrong passwords carry their source, checks
// and new accounts are counted per source, and sources where an account's password was accepted
// are remembered.
constexpr const char* MIGRATIONS[] = {
    R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id            INTEGER PRIMARY KEY,
  email         TEXT    NOT NULL UNIQUE,
  password_hash TEXT    NOT NULL,
  nick          TEXT    NOT NULL,
  score         INTEGER NOT NULL,
  hero          INTEGER NOT NULL,
  hero_level    INTEGER NOT NULL,
  pet           INTEGER NOT NULL,
  pet_level     INTEGER NOT NULL,
  platform      TEXT    NOT NULL,
  score_seq     INTEGER NOT NULL UNIQUE,
  created_at    INTEGER NOT NULL,
  score_at      INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS accounts_by_rank ON accounts (score DESC, score_seq ASC);
)sql",
    R"sql(
CREATE TABLE login_attempts (
  id      INTEGER PRIMARY KEY,
  email   TEXT    NOT NULL,
  at_ms   INTEGER NOT NULL,
  pending INTEGER NOT NULL
);
CREATE INDEX login_attempts_by_account ON login_attempts (email, at_ms);
CREATE INDEX login_attempts_by_age ON login_attempts (at_ms);
)sql",
    R"sql(
ALTER TABLE login_attempts ADD COLUMN source TEXT NOT NULL DEFAULT '';
CREATE INDEX login_attempts_by_source ON login_attempts (source, at_ms);
CREATE TABLE source_events (
  id     INTEGER PRIMARY KEY,
  source TEXT    NOT NULL,
  kind   INTEGER NOT NULL,
  at_ms  INTEGER NOT NULL
);
CREATE INDEX source_events_by_source ON source_events (source, kind, at_ms);
CREATE INDEX source_events_by_age ON source_events (at_ms);
CREATE TABLE account_sources (
  email  TEXT    NOT NULL,
  source TEXT    NOT NULL,
  at_ms  INTEGER NOT NULL,
  PRIMARY KEY (email, source)
);
CREATE INDEX account_sources_by_age ON account_sources (at_ms);
)sql",
};
// Stops the build when a step is added without raising the version, or the reverse: migrate() uses
// the version as the bound of its index into this array.
static_assert(std::size(MIGRATIONS) == SqliteRankingStore::SCHEMA_VERSION);

constexpr const char* FIND_HASH = "SELECT password_hash FROM accounts WHERE email = ?1";
// Compares and replaces in one statement: if the hash has changed since the caller read it, no row
// matches and the newer hash stays.
constexpr const char* REPLACE_HASH =
    "UPDATE accounts SET password_hash = ?3 WHERE email = ?1 AND password_hash = ?2";

// MAX over an empty table is NULL, so the first number is 1; with 3 and 7 stored the next is 8.
// Being above every stored number, it puts a new score behind the equal scores already there.
constexpr const char* NEXT_SEQUENCE = "SELECT COALESCE(MAX(score_seq), 0) + 1 FROM accounts";

// Every SET expression reads the row as it was, so the CASE tests see the old score.
constexpr const char* UPSERT_SCORE = R"sql(
INSERT INTO accounts (email, password_hash, nick, score, hero, hero_level, pet, pet_level, platform,
                      score_seq, created_at, score_at)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11)
ON CONFLICT (email) DO UPDATE SET
  nick       = excluded.nick,
  score      = MAX(accounts.score, excluded.score),
  hero       = CASE WHEN excluded.score > accounts.score THEN excluded.hero       ELSE accounts.hero END,
  hero_level = CASE WHEN excluded.score > accounts.score THEN excluded.hero_level ELSE accounts.hero_level END,
  pet        = CASE WHEN excluded.score > accounts.score THEN excluded.pet        ELSE accounts.pet END,
  pet_level  = CASE WHEN excluded.score > accounts.score THEN excluded.pet_level  ELSE accounts.pet_level END,
  platform   = CASE WHEN excluded.score > accounts.score THEN excluded.platform   ELSE accounts.platform END,
  score_seq  = CASE WHEN excluded.score > accounts.score THEN excluded.score_seq  ELSE accounts.score_seq END,
  score_at   = CASE WHEN excluded.score > accounts.score THEN excluded.score_at   ELSE accounts.score_at END
WHERE accounts.password_hash = excluded.password_hash
RETURNING nick, score, hero, hero_level, pet, pet_level, platform, score_at, score_seq
)sql";

// forEachAccount() reads these columns by position, so a change of their order must be made there
// as well.
constexpr const char* ALL_IN_BOARD_ORDER = R"sql(
SELECT email, nick, score, hero, hero_level, pet, pet_level, platform, score_at, password_hash, score_seq
FROM accounts ORDER BY score DESC, score_seq ASC
)sql";

// A row of an import replaces the account only with a higher score, whole (hash included).
constexpr const char* IMPORT_ROW = R"sql(
INSERT INTO accounts (email, password_hash, nick, score, hero, hero_level, pet, pet_level, platform,
                      score_seq, created_at, score_at)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11)
ON CONFLICT (email) DO UPDATE SET
  password_hash = excluded.password_hash, nick = excluded.nick, score = excluded.score,
  hero = excluded.hero, hero_level = excluded.hero_level, pet = excluded.pet,
  pet_level = excluded.pet_level, platform = excluded.platform, score_seq = excluded.score_seq,
  score_at = excluded.score_at
WHERE excluded.score > accounts.score
)sql";

// The index accounts_by_rank has this same order, so the first rows can be read from it without
// sorting the table.
constexpr const char* TOP_ROWS =
    "SELECT id, nick, score, hero FROM accounts ORDER BY score DESC, score_seq ASC LIMIT ?1";

constexpr const char* VIEWER_ROW = "SELECT id, nick, score, hero, score_seq FROM accounts WHERE email = ?1";

constexpr const char* COUNT_HIGHER = "SELECT COUNT(*) FROM accounts WHERE score > ?1";

// The strict comparison leaves out the account itself, whose score and sequence are the ones
// passed in.
constexpr const char* COUNT_EARLIER_EQUAL = "SELECT COUNT(*) FROM accounts WHERE score = ?1 AND score_seq < ?2";

std::int64_t unixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The next place in the tie order, read inside the caller's write transaction.
std::int64_t nextSequence(SqliteDatabase& database) {
  // The aggregate yields a row even for an empty table, so the result of step() needs no test. The
  // number is not reserved anywhere: the write lock is what keeps two writers from drawing the
  // same one.
  SqliteDatabase::Use next(database, NEXT_SEQUENCE);
  next->step();
  return next->integer(0);
}

}  // namespace

SqliteRankingStore::SqliteRankingStore(SqliteConnectionPool& givenConnections) : connections(givenConnections) { migrate(); }

// Every start runs this, also on a file that is already current. The journal mode is set first
// because SQLite cannot switch to WAL inside a transaction.
void SqliteRankingStore::migrate() {
  Lease lease(connections);
  SqliteDatabase& database = *lease;
  // Instances opening a new file at once race for the switch to WAL, and SQLite answers the loser at
  // once instead of through the busy handler: it tries again for a while.
  for (int attempt = 1;; ++attempt) {
    try {
      database.execute("PRAGMA journal_mode = WAL");
      break;
    } catch (const StoreError&) {
      // The last of the 100 attempts passes the error on. The 99 pauses of 20 ms before it add up
      // to 1980 ms, besides the time the attempts take.
      if (attempt >= WAL_SWITCH_ATTEMPTS) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(WAL_SWITCH_PAUSE_MS));
    }
  }
  // The write lock is taken before the version is read, so instances starting together migrate in
  // turn; the second one then reads the version the first has committed and has nothing left to
  // do.
  SqliteDatabase::Transaction transaction(database, SqliteDatabase::Transaction::Kind::WRITE);
  std::int64_t version = 0;
  {
    SqliteDatabase::Use pragma(database, "PRAGMA user_version");
    if (pragma->step()) version = pragma->integer(0);
  }
  // A newer schema may hold rules this code does not know, so the file is refused before anything
  // in it is changed.
  if (version > SCHEMA_VERSION) {
    throw StoreError(connections.path() + " holds leaderboard schema " + std::to_string(version) +
                     ", newer than this server's " + std::to_string(SCHEMA_VERSION));
  }
  // Leaves without a commit; the rollback that follows has nothing to undo.
  if (version == SCHEMA_VERSION) return;
  // MIGRATIONS[step] leads from version step to step + 1: a new file (0) runs all three, a file at
  // version 1 runs entries 1 and 2. The first step uses IF NOT EXISTS, so a version 0 file that
  // already has the accounts table passes too.
  for (std::int64_t step = version; step < SCHEMA_VERSION; ++step) database.execute(MIGRATIONS[step]);
  database.execute(("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION)).c_str());
  transaction.commit();
}

std::optional<std::string> SqliteRankingStore::findPasswordHash(const std::string& email) {
  Lease lease(connections);
  // Declared after the lease and so destroyed before it: the statement is reset while this thread
  // still has the connection. The methods below rely on the same order.
  SqliteDatabase::Use find(*lease, FIND_HASH);
  find->bind(1, email);
  if (!find->step()) return std::nullopt;
  return find->text(0);
}

bool SqliteRankingStore::replacePasswordHash(const std::string& email, const std::string& oldHash,
                                             const std::string& newHash) {
  Lease lease(connections);
  SqliteDatabase::Use replace(*lease, REPLACE_HASH);
  replace->bind(1, email).bind(2, oldHash).bind(3, newHash);
  replace->step();
  // The e-mail is unique, so this is 1 or 0. Zero means an unknown account or a hash that is no
  // longer oldHash.
  return (*lease).changes() > 0;
}

// Creates the account or updates it, in one statement that also checks the hash. With 500 stored,
// a save of 400 or 500 changes the nick alone and keeps the old place among equals; a save of 600
// takes over hero, pet, platform, time and the new sequence.
RankingStore::SaveResult SqliteRankingStore::saveScore(const ScoreRecord& record, const std::string& passwordHash,
                                                       AccountRow& saved) {
  Lease lease(connections);
  SqliteDatabase& database = *lease;
  SqliteDatabase::Transaction transaction(database, SqliteDatabase::Transaction::Kind::WRITE);
  // Drawn for every save, but stored only for a new account or a higher score; otherwise the next
  // save draws the same number again.
  std::int64_t sequence = nextSequence(database);
  {
    SqliteDatabase::Use upsert(database, UPSERT_SCORE);
    upsert->bind(1, record.email)
        .bind(2, passwordHash)
        .bind(3, record.nick)
        .bind(4, std::int64_t{record.score})
        .bind(5, std::int64_t{record.hero})
        .bind(6, std::int64_t{record.heroLevel})
        .bind(7, std::int64_t{record.pet})
        .bind(8, std::int64_t{record.petLevel})
        .bind(9, record.platform)
        .bind(10, sequence)
        .bind(11, unixSeconds());
    // No row comes back when the account exists with another hash. The return skips the commit, so
    // the transaction is rolled back, and saved keeps what the caller had in it.
    if (!upsert->step()) return SaveResult::HASH_MISMATCH;
    // RETURNING gives the row as it stands after the statement, so saved holds the account's best
    // score, which may be higher than the one in record.
    saved = AccountRow{record.email,
                       upsert->text(0),
                       static_cast<std::uint32_t>(upsert->integer(1)),
                       static_cast<std::uint32_t>(upsert->integer(2)),
                       static_cast<std::uint32_t>(upsert->integer(3)),
                       static_cast<std::uint32_t>(upsert->integer(4)),
                       static_cast<std::uint32_t>(upsert->integer(5)),
                       upsert->text(6),
                       upsert->integer(7),
                       passwordHash,
                       upsert->integer(8),
                       0};
    // Runs the statement to its end: COMMIT fails while a writing statement is still in progress.
    while (upsert->step()) {
    }
  }
  transaction.commit();
  return SaveResult::SAVED;
}

// Returns the first topCount rows and, for a known viewer who is not among them, the viewer's own
// row with its position.
Board SqliteRankingStore::board(std::size_t topCount, const std::string& viewerEmail) {
  Lease lease(connections);
  SqliteDatabase& database = *lease;
  // The viewer's row, the top rows and the counts must come from one state of the table; a save
  // landing between them could otherwise give a position that contradicts the list.
  SqliteDatabase::Transaction snapshot(database, SqliteDatabase::Transaction::Kind::READ);
  Board board;
  bool viewerInTop = false;
  // Inserts leave the id to SQLite, which numbers from 1, so -1 matches no row when there is no
  // viewer or the address is unknown.
  std::int64_t viewerId = -1;
  std::optional<BoardRow> viewer;
  std::int64_t viewerSequence = 0;
  if (!viewerEmail.empty()) {
    SqliteDatabase::Use row(database, VIEWER_ROW);
    row->bind(1, viewerEmail);
    if (row->step()) {
      viewerId = row->integer(0);
      // The position 0 is a placeholder, replaced below before the row is handed out.
      viewer = BoardRow{row->text(1), 0, static_cast<std::uint32_t>(row->integer(2)),
                        static_cast<std::uint32_t>(row->integer(3))};
      viewerSequence = row->integer(4);
    }
  }
  {
    SqliteDatabase::Use top(database, TOP_ROWS);
    top->bind(1, static_cast<std::int64_t>(topCount));
    while (top->step()) {
      viewerInTop = viewerInTop || top->integer(0) == viewerId;
      // The size is read before the row is added, so the first row gets position 1.
      board.top.push_back(BoardRow{top->text(1), board.top.size() + 1, static_cast<std::uint32_t>(top->integer(2)),
                                   static_cast<std::uint32_t>(top->integer(3))});
    }
  }
  // A viewer already in the list gets no separate row, which also saves the two counts.
  if (viewer && !viewerInTop) {
    viewer->position = positionOf(database, viewer->score, viewerSequence);
    board.own = std::move(viewer);
  }
  snapshot.commit();
  return board;
}

// Calls visit for each account in board order, inside one snapshot: scores saved meanwhile do not
// appear. The connection stays leased until the last call returns, and an exception from visit
// ends the walk and releases everything.
void SqliteRankingStore::forEachAccount(const std::function<void(const AccountRow&)>& visit) {
  Lease lease(connections);
  SqliteDatabase& database = *lease;
  SqliteDatabase::Transaction snapshot(database, SqliteDatabase::Transaction::Kind::READ);
  {
    SqliteDatabase::Use all(database, ALL_IN_BOARD_ORDER);
    // One object is refilled for every account, so visit must copy what it wants to keep beyond
    // its call.
    AccountRow row;
    while (all->step()) {
      row.email = all->text(0);
      row.nick = all->text(1);
      row.score = static_cast<std::uint32_t>(all->integer(2));
      row.hero = static_cast<std::uint32_t>(all->integer(3));
      row.heroLevel = static_cast<std::uint32_t>(all->integer(4));
      row.pet = static_cast<std::uint32_t>(all->integer(5));
      row.petLevel = static_cast<std::uint32_t>(all->integer(6));
      row.platform = all->text(7);
      row.reachedAt = all->integer(8);
      row.passwordHash = all->text(9);
      row.sequence = all->integer(10);
      visit(row);
    }
  }
  snapshot.commit();
}

// Imports all rows or none: an error at any row rolls back those before it. Returns how many
// accounts were added or replaced.
std::uint64_t SqliteRankingStore::importAccounts(const std::vector<AccountRow>& rows) {
  Lease lease(connections);
  SqliteDatabase& database = *lease;
  SqliteDatabase::Transaction transaction(database, SqliteDatabase::Transaction::Kind::WRITE);
  // Read once and counted up per row, so equal scores keep the order of rows and stand behind
  // equal scores already stored. If the next number is 41, three rows get 41, 42 and 43; a row
  // that is not taken leaves a gap, which does no harm to the order.
  std::int64_t sequence = nextSequence(database);
  std::uint64_t taken = 0;
  for (const AccountRow& row : rows) {
    SqliteDatabase::Use insert(database, IMPORT_ROW);
    // The time in parameter 11 serves as both created_at and score_at for a new account; a
    // replaced account keeps its created_at.
    insert->bind(1, row.email)
        .bind(2, row.passwordHash)
        .bind(3, row.nick)
        .bind(4, std::int64_t{row.score})
        .bind(5, std::int64_t{row.hero})
        .bind(6, std::int64_t{row.heroLevel})
        .bind(7, std::int64_t{row.pet})
        .bind(8, std::int64_t{row.petLevel})
        .bind(9, row.platform)
        .bind(10, sequence++)
        .bind(11, row.reachedAt);
    insert->step();
    // Adds 1 for a new or replaced account and 0 where the stored score is equal or higher. It
    // must be read before the next row's statement runs.
    taken += static_cast<std::uint64_t>(database.changes());
  }
  transaction.commit();
  return taken;
}

// Counts the accounts ahead and adds one. For scores 900, 700 (sequence 3) and 700 (sequence 5),
// the last has one higher and one earlier equal, so its position is 3. Both counts must run in the
// caller's transaction to see the same table.
std::uint64_t SqliteRankingStore::positionOf(SqliteDatabase& database, std::int64_t score, std::int64_t sequence) {
  std::uint64_t ahead = 0;
  {
    SqliteDatabase::Use higher(database, COUNT_HIGHER);
    higher->bind(1, score);
    higher->step();
    ahead += static_cast<std::uint64_t>(higher->integer(0));
  }
  {
    SqliteDatabase::Use earlier(database, COUNT_EARLIER_EQUAL);
    earlier->bind(1, score).bind(2, sequence);
    earlier->step();
    ahead += static_cast<std::uint64_t>(earlier->integer(0));
  }
  return ahead + 1;
}

}  // namespace ranking
