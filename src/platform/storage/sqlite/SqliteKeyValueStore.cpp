#include "platform/storage/sqlite/SqliteKeyValueStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <system_error>
#include <thread>

#include "platform/system/Log.h"
#include "platform/system/PrivateFolders.h"

namespace platform {

namespace {

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Statement prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  return Statement(raw);
}

// While the file is being opened and checked, every failure but these says the file is not a store
// this version can read (not a database, damaged, or of a format it does not know); these say the
// file could not be reached or worked with now, which is no reason to move it aside.
bool isUnreadable(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOLFS:
    case SQLITE_AUTH:
    case SQLITE_PERM:
      return false;
    default:
      return true;
  }
}

constexpr const char* UPSERT_SQL =
    "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* SELECT_SQL = "SELECT value FROM kv WHERE key = ?1";
constexpr const char* DELETE_SQL = "DELETE FROM kv WHERE key = ?1";
constexpr const char* SELECT_ALL_SQL = "SELECT key, value FROM kv ORDER BY key";
// Tables of SQLite's own (sqlite_sequence, sqlite_stat1, ...) say nothing about whose file it is.
constexpr const char* FOREIGN_TABLE_SQL =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'kv' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
    "LIMIT 1";
constexpr std::filesystem::perms OWNER_ONLY = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
constexpr const char* CREATE_SQL = "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value)";
// SQLite keeps companions of a database under its name plus these endings; they travel with it.
constexpr const char* COMPANION_ENDINGS[] = {"-journal", "-wal", "-shm"};

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int bindValue(sqlite3_stmt* statement, int index, const KeyValueStore::Value& value) {
  if (const auto* flag = std::get_if<bool>(&value)) return sqlite3_bind_int64(statement, index, *flag ? 1 : 0);
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return sqlite3_bind_int64(statement, index, *whole);
  return bindText(statement, index, std::get<std::string>(value));
}

std::optional<KeyValueStore::Value> columnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return std::optional<KeyValueStore::Value>(std::in_place, std::in_place_type<std::int64_t>,
                                                 sqlite3_column_int64(statement, column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const int length = sqlite3_column_bytes(statement, column);
      return std::optional<KeyValueStore::Value>(std::in_place, std::in_place_type<std::string>, text ? text : "",
                                                 static_cast<std::size_t>(length));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

void SqliteKeyValueStore::Closer::operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }

SqliteKeyValueStore::SqliteKeyValueStore(std::filesystem::path dataDir, std::string_view name)
    : dataDirectory(std::move(dataDir)),
      path(dataDirectory / (std::string(name) + std::string(FILE_EXTENSION))) {}

SqliteKeyValueStore::~SqliteKeyValueStore() = default;

bool SqliteKeyValueStore::isOpen() { return ensureOpen(); }

void SqliteKeyValueStore::report(std::string_view what) const {
  debugLine("Local store " + path.string() + ": " + std::string(what));
}

bool SqliteKeyValueStore::ensureOpen(Use use) {
  if (db) return true;
  // A store that cannot be opened says so once, not once for every key a load reads; a save that
  // fails on it always gets its line.
  auto failed = [&](const std::string& problem) {
    if (use == Use::SAVE) {
      report("nothing saved: " + problem);
    } else if (problem != reportedOpenProblem) {
      report(problem);
    }
    reportedOpenProblem = problem;
    db.reset();
    return false;
  };
  std::error_code error;
  if (!createPrivateFolders(dataDirectory, error)) return failed("cannot create its folder: " + error.message());
  std::string problem;
  OpenResult result = tryOpen(problem);
  lastOpen = result;
  lastProblem = problem;
  // Another program's database and a locked store are for the caller to handle; neither is damage.
  if (result == OpenResult::FOREIGN || result == OpenResult::LOCKED) {
    db.reset();
    return false;
  }
  if (result == OpenResult::UNREADABLE) {
    std::string whyNot;
    if (!moveAside(problem, whyNot)) {
      return failed("is not a readable store (" + problem + ") and cannot be moved aside: " + whyNot);
    }
    result = tryOpen(problem);
    lastOpen = result;
  }
  if (result != OpenResult::OPENED) return failed("cannot be opened: " + problem);
  reportedOpenProblem.clear();
  return true;
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::tryOpen(std::string& problem) {
  db.reset();
  // A new store is made here, owner-only, before SQLite opens it: SQLite would make it under the
  // umask (often world-readable), and gives its journal the mode of the store.
  const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (created >= 0) ::close(created);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection connection(raw);
  auto fail = [&](OpenResult result) {
    problem = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return result;
  };
  auto failedWith = [&](int code) {
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) return fail(OpenResult::LOCKED);
    return fail(isUnreadable(code) ? OpenResult::UNREADABLE : OpenResult::FAILED);
  };
  if (rc != SQLITE_OK) return fail(OpenResult::FAILED);
  sqlite3_busy_handler(raw, &SqliteKeyValueStore::onBusy, this);

  // Whose file is it? Asked before anything could change it: the pragmas below and the table.
  {
    Statement tables = prepare(raw, FOREIGN_TABLE_SQL, rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(tables.get());
    if (rc == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
      problem = std::string("it holds the table '") + (name ? name : "") + "'";
      return OpenResult::FOREIGN;
    }
    if (rc != SQLITE_DONE) return failedWith(rc);
  }
  // Ours: a store left readable by others by an older version becomes the owner's only.
  std::error_code modeError;
  std::filesystem::permissions(path, OWNER_ONLY, modeError);

  // A commit is only reported once the disk has it; the rollback journal keeps it atomic.
  for (const char* pragma : {"PRAGMA synchronous = FULL", "PRAGMA journal_mode = DELETE"}) {
    rc = sqlite3_exec(raw, pragma, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failedWith(rc);
  }

  // Reading the header is not enough: a damaged page deeper in the file would only show up later,
  // in the middle of a save.
  Statement check = prepare(raw, "PRAGMA quick_check", rc);
  if (rc == SQLITE_OK) rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return failedWith(rc);
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  if (!verdict || std::string_view(verdict) != "ok") {
    // The verdict lists every damaged page; its first line is enough for the debug line.
    const std::string_view answer = verdict ? verdict : "no answer";
    problem = "integrity check failed: " + std::string(answer.substr(0, answer.find('\n')));
    return OpenResult::UNREADABLE;
  }
  check.reset();

  rc = sqlite3_exec(raw, CREATE_SQL, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failedWith(rc);

  // A kv table of another shape (say, without the key as its primary key) is someone else's file.
  for (const char* sql : {SELECT_SQL, UPSERT_SQL}) {
    Statement probe = prepare(raw, sql, rc);
    if (rc != SQLITE_OK) return failedWith(rc);
  }

  db = std::move(connection);
  return OpenResult::OPENED;
}

bool SqliteKeyValueStore::moveAside(const std::string& problem, std::string& whyNot) {
  const std::string base = path.string() + std::string(CORRUPT_MARK) + std::to_string(std::time(nullptr));
  std::string target = base;
  std::error_code error;
  for (int copy = 2; std::filesystem::exists(target, error); ++copy) target = base + "-" + std::to_string(copy);

  std::filesystem::rename(path, target, error);
  if (error) {
    whyNot = error.message();
    return false;
  }
  // The copy still holds the player's progress: it stays the owner's only.
  std::filesystem::permissions(target, OWNER_ONLY, error);
  for (const char* ending : COMPANION_ENDINGS) {
    const std::filesystem::path companion = path.string() + ending;
    if (!std::filesystem::exists(companion, error)) continue;
    std::filesystem::rename(companion, target + ending, error);
    if (!error) std::filesystem::permissions(target + ending, OWNER_ONLY, error);
  }
  report("is not a readable store (" + problem + "); moved aside as " + target + ", starting a fresh store");
  return true;
}

void SqliteKeyValueStore::startLockWait() {
  lockDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LOCK_WAIT_MS);
}

int SqliteKeyValueStore::onBusy(void* self, int) {
  auto* store = static_cast<SqliteKeyValueStore*>(self);
  if (store->interrupted && store->interrupted()) return 0;
  if (std::chrono::steady_clock::now() >= store->lockDeadline) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(LOCK_POLL_MS));
  return 1;
}

KeyValueStore::Snapshot SqliteKeyValueStore::readAll() {
  Snapshot snapshot;
  snapshot.where = path.string();
  // One wait for the whole read: opening, checking and reading share the same deadline.
  startLockWait();
  if (!ensureOpen()) {
    if (lastOpen == OpenResult::FOREIGN) snapshot.status = ReadStatus::FOREIGN;
    if (lastOpen == OpenResult::LOCKED) snapshot.status = ReadStatus::LOCKED;
    snapshot.detail = lastProblem;
    return snapshot;
  }
  auto busy = [](int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; };
  int rc = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
  Statement select = prepare(db.get(), SELECT_ALL_SQL, rc);
  while (rc == SQLITE_OK && (rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    const int keyLength = sqlite3_column_bytes(select.get(), 0);
    std::optional<Value> value = columnValue(select.get(), 1);
    // A value of a kind this store never writes (a real, a blob, null) reads as absent.
    if (key && value) snapshot.entries.push_back({std::string(key, static_cast<std::size_t>(keyLength)), std::move(*value)});
    rc = SQLITE_OK;
  }
  select.reset();
  const bool done = rc == SQLITE_DONE;
  if (!sqlite3_get_autocommit(db.get())) sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
  if (done) {
    snapshot.status = ReadStatus::READ;
  } else if (busy(rc)) {
    snapshot.entries.clear();
    snapshot.status = ReadStatus::LOCKED;
    snapshot.detail = sqlite3_errmsg(db.get());
  } else {
    report(std::string("reading failed: ") + sqlite3_errmsg(db.get()));
    snapshot.entries.clear();
  }
  return snapshot;
}

bool SqliteKeyValueStore::exec(const char* sql) {
  if (sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  report(std::string(sql) + " failed: " + sqlite3_errmsg(db.get()));
  return false;
}

std::optional<KeyValueStore::Value> SqliteKeyValueStore::get(std::string_view key) {
  startLockWait();
  if (!ensureOpen()) return std::nullopt;
  int rc = SQLITE_OK;
  Statement select = prepare(db.get(), SELECT_SQL, rc);
  if (rc == SQLITE_OK) rc = bindText(select.get(), 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(select.get());
  if (rc == SQLITE_ROW) return columnValue(select.get(), 0);
  if (rc != SQLITE_DONE) report("reading " + std::string(key) + " failed: " + sqlite3_errmsg(db.get()));
  return std::nullopt;
}

bool SqliteKeyValueStore::write(const Entries& entries) {
  startLockWait();
  if (!ensureOpen(Use::SAVE)) return false;
  if (!exec("BEGIN IMMEDIATE")) return false;
  int rc = SQLITE_OK;
  Statement upsert = prepare(db.get(), UPSERT_SQL, rc);
  for (const Entry& entry : entries) {
    if (rc != SQLITE_OK) break;
    rc = bindText(upsert.get(), 1, entry.key);
    if (rc == SQLITE_OK) rc = bindValue(upsert.get(), 2, entry.value);
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert.get());
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(upsert.get());
  }
  upsert.reset();
  if (rc != SQLITE_OK) {
    report(std::string("writing failed: ") + sqlite3_errmsg(db.get()));
    rollbackIfOpen();
    return false;
  }
  if (!exec("COMMIT")) {
    rollbackIfOpen();
    return false;
  }
  return true;
}

void SqliteKeyValueStore::rollbackIfOpen() {
  // After some errors (a full disk among them) SQLite has rolled the transaction back already; a
  // ROLLBACK then would only add a second, misleading line to the one that names the failure.
  if (!sqlite3_get_autocommit(db.get())) exec("ROLLBACK");
}

bool SqliteKeyValueStore::remove(std::string_view key) {
  startLockWait();
  if (!ensureOpen()) return false;
  int rc = SQLITE_OK;
  Statement erase = prepare(db.get(), DELETE_SQL, rc);
  if (rc == SQLITE_OK) rc = bindText(erase.get(), 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(erase.get());
  if (rc == SQLITE_DONE) return true;
  report("removing " + std::string(key) + " failed: " + sqlite3_errmsg(db.get()));
  return false;
}

KeyValueStore::Entries SqliteKeyValueStore::entries() {
  Entries all;
  startLockWait();
  if (!ensureOpen()) return all;
  int rc = SQLITE_OK;
  Statement select = prepare(db.get(), "SELECT key, value FROM kv ORDER BY key", rc);
  while (rc == SQLITE_OK && (rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    std::optional<Value> value = columnValue(select.get(), 1);
    if (key && value) all.push_back({key, std::move(*value)});
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) report(std::string("listing failed: ") + sqlite3_errmsg(db.get()));
  return all;
}

}  // namespace platform
