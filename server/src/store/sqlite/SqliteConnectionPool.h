#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SqliteDatabase.h"

namespace ranking {

// Connections to one SQLite file, one per concurrent caller: a connection is used by one thread
// at a time, and opening one per call would cost more than the call.
class SqliteConnectionPool {
 public:
  explicit SqliteConnectionPool(std::string path);

  const std::string& path() const { return filePath; }

  // A connection taken from the pool for one call, given back when the call ends.
  class Lease {
   public:
    explicit Lease(SqliteConnectionPool& pool);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqliteDatabase& operator*() { return *database; }

   private:
    SqliteConnectionPool& pool;
    std::unique_ptr<SqliteDatabase> database;
  };

 private:
  std::unique_ptr<SqliteDatabase> openConnection();

  std::string filePath;
  std::mutex writers;
  std::mutex poolMutex;
  std::vector<std::unique_ptr<SqliteDatabase>> idle;
};

}  // namespace ranking
