#pragma once
#include <filesystem>

namespace testing_support {

// A second process that opens a SQLite file and holds an exclusive lock on it (an open write
// transaction that has written, so its journal exists) until released or destroyed.
class StoreLockHolder {
 public:
  explicit StoreLockHolder(const std::filesystem::path& database);
  ~StoreLockHolder();
  StoreLockHolder(const StoreLockHolder&) = delete;
  StoreLockHolder& operator=(const StoreLockHolder&) = delete;

  // True once the other process holds the lock.
  bool holding() const { return held; }
  // Ends the transaction without keeping its write, and the process.
  void release();

 private:
  int pid = -1;
  int releaseFd = -1;
  bool held = false;
};

}  // namespace testing_support
