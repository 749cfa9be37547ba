// A page that counts its own launches in the local store: the web tests load it, reload it and look
// at the count, which tells whether a save survives the page going away.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "platform/storage/KeyValueStoreFactory.h"

int main() {
  // Opened as the game opens its store, through the platform's factory.
  const auto opened = platform::openKeyValueStore({}, "quib_tavlin_probe");
  platform::KeyValueStore& store = *opened;
  const auto snapshot = store.readAll();
  std::int64_t launches = 0;
  if (const auto saved = store.get("launches")) {
    if (const auto* whole = std::get_if<std::int64_t>(&*saved)) launches = *whole;
  }
  const std::string nick = [&] {
    const auto saved = store.get("nick");
    const auto* text = saved ? std::get_if<std::string>(&*saved) : nullptr;
    return text ? *text : std::string("none");
  }();
  ++launches;
  // Two saves in a row: the second must land after the first, never be overtaken by it.
  store.write({{"launches", launches}, {"nick", std::string("first")}});
  store.write({{"nick", std::string("Quib \xc3\xa9")}});
  const char* status = snapshot.status == platform::KeyValueStore::ReadStatus::READ     ? "read"
                       : snapshot.status == platform::KeyValueStore::ReadStatus::LOCKED ? "elsewhere"
                                                                                        : "unavailable";
  EM_ASM(
      {
        const line = "launches=" + $0 + " nick=" + UTF8ToString($1) + " store=" + UTF8ToString($2);
        Module.quibStore.settled().then(() => { document.title = line; });
      },
      static_cast<int>(launches), nick.c_str(), status);
  return 0;
}
