#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ranking {

// One prepared statement; reset after each use so the connection's cache can hand it out again.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* database, std::string_view sql);

  SqliteStatement& bind(int index, std::int64_t value);
  SqliteStatement& bind(int index, std::string_view text);
  // True while a row is available; false when the statement has finished.
  bool step();
  std::int64_t integer(int column) const;
  std::string text(int column) const;
  void reset();

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* owned) const;
  };
  sqlite3* database;
  std::unique_ptr<sqlite3_stmt, Finalizer> statement;
};

// One connection, used by one thread at a time.
class SqliteDatabase {
 public:
  static constexpr int BUSY_TIMEOUT_MS = 5000;

  // Connections that share `writers` take it for each write transaction, so writers of one
  // process queue in turn instead of polling SQLite's lock, where one can lose every round until
  // the busy time-out ends it. Other processes on the file still meet that time-out.
  explicit SqliteDatabase(const std::string& path, std::mutex* writers = nullptr);

  void execute(const char* sql);
  // Prepared once per connection; the caller resets it (Use does) before anyone else takes it.
  SqliteStatement& statement(const char* sql);
  std::int64_t changes() const;

  // Resets a cached statement when the scope that stepped it ends, also by exception.
  class Use {
   public:
    Use(SqliteDatabase& database, const char* sql) : statement(database.statement(sql)) {}
    ~Use() { statement.reset(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    SqliteStatement* operator->() { return &statement; }

   private:
    SqliteStatement& statement;
  };

  // BEGIN on construction, ROLLBACK unless commit() was reached.
  class Transaction {
   public:
    enum class Kind { READ, WRITE };
    Transaction(SqliteDatabase& database, Kind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

   private:
    std::unique_lock<std::mutex> writing;
    SqliteDatabase& database;
    bool open = true;
  };

 private:
  struct Closer {
    void operator()(sqlite3* database) const;
  };
  std::unique_ptr<sqlite3, Closer> handle;
  std::mutex* writers;
  std::map<std::string, std::unique_ptr<SqliteStatement>, std::less<>> statements;
};

}  // namespace ranking
