/*
 * Wraps SQLite's C interface so that connections, statements and transactions release themselves
 * and failures arrive as StoreError. A connection keeps its prepared statements by SQL text; a
 * caller binds values, steps, reads columns and resets the statement before its next use. A write
 * transaction takes the mutex shared by the process's connections, when one was given, before the
 * lock on the file, and gives it back after the commit or rollback.
 */
#include "SqliteDatabase.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include "RankingStore.h"

namespace ranking {

namespace {

[[noreturn]] void fail(sqlite3* database, std::string_view what) {
  // The message belongs to the connection's latest failed call, so it is read before anything else
  // runs on it.
  throw StoreError(std::string(what) + ": " + (database ? sqlite3_errmsg(database) : "out of memory"));
}

}  // namespace

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* owned) const { sqlite3_finalize(owned); }

SqliteStatement::SqliteStatement(sqlite3* givenDatabase, std::string_view sql) : database(givenDatabase) {
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v3(database, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &prepared,
                         nullptr) != SQLITE_OK) {
    fail(database, "prepare");
  }
  statement.reset(prepared);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(statement.get(), index, value) != SQLITE_OK) fail(database, "bind");
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be gone by the time of
  // step().
  if (sqlite3_bind_text(statement.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    fail(database, "bind");
  }
  return *this;
}

bool SqliteStatement::step() {
  const int result = sqlite3_step(statement.get());
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  fail(database, "step");
}

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(statement.get(), column); }

std::string SqliteStatement::text(int column) const {
  const auto* bytes = sqlite3_column_text(statement.get(), column);
  // The size is asked for after the text, so it counts the bytes of the form just returned. A NULL
  // column gives a null pointer and becomes an empty string.
  const int size = sqlite3_column_bytes(statement.get(), column);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)) : std::string();
}

void SqliteStatement::reset() {
  sqlite3_reset(statement.get());
  // sqlite3_reset keeps the bound values; without this call they would still be there for the next
  // user.
  sqlite3_clear_bindings(statement.get());
}

void SqliteDatabase::Closer::operator()(sqlite3* database) const { sqlite3_close_v2(database); }

SqliteDatabase::SqliteDatabase(const std::string& path, std::mutex* givenWriters) : writers(givenWriters) {
  // The file holds e-mail addresses and password hashes: a new one is made for its owner alone,
  // whatever the umask. SQLite gives its journal and WAL files the mode of the database file.
  static constexpr mode_t OWNER_ONLY = 0600;
  // O_EXCL leaves an existing file and its mode alone. A failure here is not reported, since the
  // open below meets the same path.
  const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, OWNER_ONLY);
  if (created >= 0) ::close(created);
  sqlite3* opened = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &opened,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite usually hands out a handle even when opening fails. Owning it before the check lets
  // fail() read its message and the unwinding close it.
  handle.reset(opened);
  if (result != SQLITE_OK) fail(opened, "open " + path);
  sqlite3_extended_result_codes(opened, 1);
  sqlite3_busy_timeout(opened, BUSY_TIMEOUT_MS);
}

void SqliteDatabase::execute(const char* sql) {
  if (sqlite3_exec(handle.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(handle.get(), sql);
}

SqliteStatement& SqliteDatabase::statement(const char* sql) {
  const std::string_view key(sql);
  auto found = statements.find(key);
  if (found == statements.end()) {
    // The map holds pointers, so a reference given out earlier stays valid as more statements are
    // added.
    found = statements.emplace(std::string(key), std::make_unique<SqliteStatement>(handle.get(), key)).first;
  }
  return *found->second;
}

std::int64_t SqliteDatabase::changes() const { return sqlite3_changes64(handle.get()); }

SqliteDatabase::Transaction::Transaction(SqliteDatabase& givenDatabase, Kind kind)
    : writing(kind == Kind::WRITE && givenDatabase.writers ? std::unique_lock(*givenDatabase.writers)
                                                      : std::unique_lock<std::mutex>()),
      database(givenDatabase) {
  // A writer takes the write lock up front: a read lock upgraded later could meet another
  // writer and fail at once instead of waiting out the busy time-out.
  database.execute(kind == Kind::WRITE ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqliteDatabase::Transaction::~Transaction() {
  // Calls SQLite directly because execute() throws, which a destructor must not do. The mutex is a
  // member and so is released after this rollback.
  if (open) sqlite3_exec(database.handle.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteDatabase::Transaction::commit() {
  database.execute("COMMIT");
  // Reached when COMMIT succeeded; if it threw, the destructor still rolls back.
  open = false;
}

}  // namespace ranking
