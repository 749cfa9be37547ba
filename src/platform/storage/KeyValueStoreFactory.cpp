#include "platform/storage/KeyValueStoreFactory.h"

#include "platform/storage/sqlite/SqliteKeyValueStore.h"

namespace platform {

std::unique_ptr<KeyValueStore> openKeyValueStore(const std::filesystem::path& dataDir, std::string_view name) {
  return std::make_unique<SqliteKeyValueStore>(dataDir, name);
}

}  // namespace platform
