#pragma once
#include <filesystem>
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
// starts, so a damaged file never stops the game and is kept for inspection.
class SqliteKeyValueStore final : public KeyValueStore {
 public:
  static constexpr std::string_view FILE_EXTENSION = ".sqlite3";
  static constexpr std::string_view CORRUPT_MARK = ".corrupt-";
  static constexpr int BUSY_TIMEOUT_MS = 5000;

  SqliteKeyValueStore(std::filesystem::path dataDir, std::string_view name);
  ~SqliteKeyValueStore() override;
  SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
  SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

  const std::filesystem::path& file() const { return path; }
  // Opens the file on first use; false when it cannot be opened (already reported).
  bool isOpen();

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

  enum class OpenResult { OPENED, UNREADABLE, FAILED };
  enum class Use { READ, SAVE };

  bool ensureOpen(Use use = Use::READ);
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
};

}  // namespace platform
