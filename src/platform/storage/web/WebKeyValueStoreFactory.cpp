#include "platform/storage/KeyValueStoreFactory.h"
#include "platform/storage/web/IndexedDbKeyValueStore.h"

namespace platform {

// In the browser the store is a record of the page's IndexedDB, named like the desktop's file; the
// data folder has no meaning there and nothing waits for another program's lock.
std::unique_ptr<KeyValueStore> openKeyValueStore(const std::filesystem::path&, std::string_view name,
                                                 std::function<bool()>) {
  return std::make_unique<IndexedDbKeyValueStore>(std::string(name));
}

}  // namespace platform
