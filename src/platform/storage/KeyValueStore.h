#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// The app's local map from text keys to typed values that survives restarts. Failures never throw:
// they are reported on the debug output and show as an empty read or a false write.
class KeyValueStore {
 public:
  using Value = std::variant<bool, std::int64_t, std::string>;
  struct Entry {
    std::string key;
    Value value;
  };
  using Entries = std::vector<Entry>;

  // What reading the whole store at start found.
  enum class ReadStatus {
    READ,         // the entries are the store's contents (none for a fresh store)
    LOCKED,       // another program kept the store locked past the wait: nothing was read
    FOREIGN,      // the file is another program's database: nothing was read or changed
    UNAVAILABLE,  // the store cannot be opened or read (already reported)
  };
  struct Snapshot {
    ReadStatus status = ReadStatus::UNAVAILABLE;
    Entries entries;
    std::string where;   // the store's file, for the caller's messages
    std::string detail;  // what was found, for a FOREIGN or LOCKED store
  };

  virtual ~KeyValueStore() = default;

  // Where the store lives (its file), which names it to the player and to protected storage.
  virtual std::filesystem::path location() const = 0;

  // Every key with its value, read in one transaction, waiting a bounded while for a lock held by
  // another process.
  virtual Snapshot readAll() = 0;

  // The value under the key. Booleans are kept as the whole numbers 0 and 1, so they come back as
  // whole numbers. Nothing when the key is absent, the store cannot be read or the stored value is of
  // a kind this store never writes.
  virtual std::optional<Value> get(std::string_view key) = 0;

  // Writes every entry in one transaction: all of them or none. Returns true only once the
  // transaction is durable.
  virtual bool write(const Entries& entries) = 0;

  // Removes the key (durably); removing an absent key succeeds.
  virtual bool remove(std::string_view key) = 0;

  // Whether what the game writes is kept. A browser may refuse the store outright (private browsing)
  // or fail a save later (its storage full); a file store answers each write instead.
  enum class Keeping { KEPT, REFUSED, FULL };
  virtual Keeping keeping() const { return Keeping::KEPT; }
};

}  // namespace platform
