/*
 * Holds a SQLite lock from a forked child, with two pipes between the processes. Over one the
 * child reports y or n once it has tried for the lock; the constructor waits for that byte. The
 * other carries no data: release closes it, and the child takes the end of input as the sign to
 * roll back and exit.
 */
#include "helpers/StoreLockHolder.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

StoreLockHolder::StoreLockHolder(const std::filesystem::path& database) {
  int ready[2];
  int hold[2];
  if (pipe(ready) != 0) return;
  if (pipe(hold) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  pid = fork();
  if (pid == 0) {
    // The child: only async-signal-safe work and SQLite until it ends with _exit.
    close(ready[0]);
    // Left open, the child's own write end would keep its read below from ever ending.
    close(hold[1]);
    sqlite3* db = nullptr;
    char answer = 'n';
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE; "
                         "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value); "
                         "INSERT OR REPLACE INTO kv VALUES('lock_holder', 1)",
                     nullptr, nullptr, nullptr) == SQLITE_OK) {
      answer = 'y';
    }
    if (write(ready[1], &answer, 1) != 1) _exit(2);
    char ignored = 0;
    while (read(hold[0], &ignored, 1) > 0) {
    }
    if (db) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    _exit(0);
  }
  close(ready[1]);
  close(hold[0]);
  releaseFd = hold[1];
  char answer = 'n';
  if (pid > 0 && read(ready[0], &answer, 1) == 1) held = answer == 'y';
  close(ready[0]);
}

StoreLockHolder::~StoreLockHolder() { release(); }

void StoreLockHolder::release() {
  // Closing comes before waitpid, or both processes would wait for each other.
  if (releaseFd >= 0) {
    close(releaseFd);
    releaseFd = -1;
  }
  if (pid > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
  }
  held = false;
}

}  // namespace testing_support
