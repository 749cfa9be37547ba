#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/KeyValueStore.h"

struct sqlite3;

namespace platform {

// The local store as one SQLite file, <dataDir>/<name>.sqlite3, with a single table
// kv(key TEXT PRIMARY KEY NOT NULL, value). Every commit waits for the disk (synchronous FULL), and the
// rollback journal makes a commit all-or-nothing even when the process dies in the middle of it.
// A file that is not a readable store is moved aside as <file>.corrupt-<unix time> and a fresh store
// starts, so a damaged file never stops the game and is kept for inspection. A database with tables
// other than kv belongs to another program and is never touched. The file and its journal are the
// owner's only (0600), and so are the folders made for them (0700).
class SqliteKeyValueStore final : public KeyValueStore {
 public:
  static constexpr std::string_view FILE_EXTENSION = ".sqlite3";
  static constexpr std::string_view CORRUPT_MARK = ".corrupt-";
  // The longest one operation (the start-up read, a save) waits for a lock another process holds:
  // long enough for a concurrent save of another copy of the game, short enough for a start-up.
  static constexpr int LOCK_WAIT_MS = 2000;
  static constexpr int LOCK_POLL_MS = 10;

  SqliteKeyValueStore(std::filesystem::path dataDir, std::string_view name);
  ~SqliteKeyValueStore() override;
  SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
  SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

  const std::filesystem::path& file() const { return path; }
  std::filesystem::path location() const override { return path; }
  // Asked while waiting for a lock: true ends the wait at once (the player asked the game to quit).
  void setInterruptCheck(std::function<bool()> check) { interrupted = std::move(check); }
  // Opens the file on first use; false when it cannot be opened (already reported).
  bool isOpen();

  Snapshot readAll() override;
  std::optional<Value> get(std::string_view key) override;
  bool write(const Entries& entries) override;
  bool remove(std::string_view key) override;

  // Everything stored, ordered by key.
  Entries entries();

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  using Connection = std::unique_ptr<sqlite3, Closer>;

  enum class OpenResult { OPENED, UNREADABLE, FAILED, LOCKED, FOREIGN };
  enum class Use { READ, SAVE };

  bool ensureOpen(Use use = Use::READ);
  // Starts the one bounded wait of an operation.
  void startLockWait();
  static int onBusy(void* self, int attempts);
  OpenResult tryOpen(std::string& problem);
  // Renames the file and its companions; false, with the reason, when the file cannot be moved.
  bool moveAside(const std::string& problem, std::string& whyNot);
  bool exec(const char* sql);
  void rollbackIfOpen();
  void report(std::string_view what) const;

  std::filesystem::path dataDirectory;
  std::filesystem::path path;
  Connection db;
  std::string reportedOpenProblem;  // the last failure to open, already on the debug output
  OpenResult lastOpen = OpenResult::FAILED;
  std::string lastProblem;
  std::function<bool()> interrupted;
  std::chrono::steady_clock::time_point lockDeadline;
};

}  // namespace platform
