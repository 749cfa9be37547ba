#include "SqliteConnectionPool.h"

namespace ranking {

SqliteConnectionPool::SqliteConnectionPool(std::string path) : filePath(std::move(path)) {}

SqliteConnectionPool::Lease::Lease(SqliteConnectionPool& givenPool) : pool(givenPool) {
  {
    std::lock_guard lock(pool.poolMutex);
    if (!pool.idle.empty()) {
      database = std::move(pool.idle.back());
      pool.idle.pop_back();
    }
  }
  if (!database) database = pool.openConnection();
}

SqliteConnectionPool::Lease::~Lease() {
  std::lock_guard lock(pool.poolMutex);
  pool.idle.push_back(std::move(database));
}

std::unique_ptr<SqliteDatabase> SqliteConnectionPool::openConnection() {
  auto database = std::make_unique<SqliteDatabase>(filePath, &writers);
  // An accepted score is never sent again by the game, so a commit must survive a power cut too.
  database->execute("PRAGMA synchronous = FULL");
  return database;
}

}  // namespace ranking
