#pragma once
#include <cstdint>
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

  virtual ~KeyValueStore() = default;

  // The value under the key. Booleans are kept as the whole numbers 0 and 1, so they come back as
  // whole numbers. Nothing when the key is absent, the store cannot be read or the stored value is of
  // a kind this store never writes.
  virtual std::optional<Value> get(std::string_view key) = 0;

  // Writes every entry in one transaction: all of them or none. Returns true only once the
  // transaction is durable.
  virtual bool write(const Entries& entries) = 0;

  // Removes the key (durably); removing an absent key succeeds.
  virtual bool remove(std::string_view key) = 0;
};

}  // namespace platform
