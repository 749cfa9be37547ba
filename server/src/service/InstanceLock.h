#pragma once
#include <string>

namespace ranking {

// Holds an exclusive lock (flock) on a file for as long as it lives, so that a second process on
// the same SQLite file is refused: each keeps its own index of the board in memory and would not
// see the other's saves. Released by the kernel when the process ends, however it ends.
class InstanceLock {
 public:
  // Throws StoreError naming the file when another process holds the lock. Closing a descriptor
  // of a file drops every fcntl lock of the process on it, SQLite's too: make this before the
  // database is opened and end it after the database is closed.
  explicit InstanceLock(const std::string& path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  int descriptor = -1;
};

}  // namespace ranking
