#pragma once
#include <map>
#include <string>

#include "platform/storage/KeyValueStore.h"

namespace platform {

// The local store in the browser: the whole store is one record of the page's IndexedDB database,
// read by the page before the game starts (web/shell/store.js) and written back whole after every
// change. A write is queued and committed in order with strict durability; the game never waits for
// it, so "returns when durable" becomes "queued in order": a tab closed mid-save keeps the previous
// record whole, as IndexedDB commits a transaction entirely or not at all. While another tab of the
// game is open, the store reads as LOCKED and keeps nothing.
class IndexedDbKeyValueStore : public KeyValueStore {
 public:
  explicit IndexedDbKeyValueStore(std::string name);

  // Whether another tab of the game holds the player's lock: this tab then does not play at all.
  static bool openInAnotherTab();

  std::filesystem::path location() const override;
  Snapshot readAll() override;
  std::optional<Value> get(std::string_view key) override;
  bool write(const Entries& entries) override;
  bool remove(std::string_view key) override;
  Keeping keeping() const override;

 private:
  void load();
  bool save();

  std::string recordName;
  std::map<std::string, Value, std::less<>> values;
  bool loaded = false;
  bool available = false;
  bool openElsewhere = false;  // another tab holds the player's lock
};

}  // namespace platform
