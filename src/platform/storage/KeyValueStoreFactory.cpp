/*
 * Opens the SQLite store as the program's KeyValueStore.
 */
#include "platform/storage/KeyValueStoreFactory.h"

#include "platform/storage/sqlite/SqliteKeyValueStore.h"

namespace platform {

std::unique_ptr<KeyValueStore> openKeyValueStore(const std::filesystem::path& dataDir, std::string_view name,
                                                 std::function<bool()> quitAsked) {
  auto store = std::make_unique<SqliteKeyValueStore>(dataDir, name);
  // Installed before the store is handed out, so the caller's first access already has it.
  if (quitAsked) store->setInterruptCheck(std::move(quitAsked));
  return store;
}

}  // namespace platform
