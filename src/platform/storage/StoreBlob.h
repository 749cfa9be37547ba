#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/KeyValueStore.h"

namespace platform {

// The whole local store as one value, for backends that keep it as a single record (the browser's
// IndexedDB). Keys and texts may hold any byte. Booleans are written as the whole numbers 0 and 1, as
// every backend keeps them. A value that was cut short, altered or written by a later format reads as
// nothing, so the caller starts a fresh store instead of trusting part of one.
class StoreBlob {
 public:
  static constexpr std::string_view MAGIC = "quib-tavlin-store 1\n";
  static constexpr std::size_t MAX_ENTRIES = 100000;

  static std::string encode(const KeyValueStore::Entries& entries);
  static std::optional<KeyValueStore::Entries> decode(std::string_view blob);
};

}  // namespace platform
