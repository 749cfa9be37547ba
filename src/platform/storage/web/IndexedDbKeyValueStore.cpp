/*
 * Keeps the whole store in a map in memory and hands it to the page's script as one encoded
 * record. The first read or change calls load(), which asks the page for its state once and, if
 * storage is ready, decodes the saved record into the map. From then on reads come from the map,
 * while write() and remove() change it and queue the full record again through save(). Failures of
 * queued saves surface later, through keeping().
 */
#include "platform/storage/web/IndexedDbKeyValueStore.h"

#include <emscripten.h>

#include <vector>

#include "platform/storage/StoreBlob.h"
#include "platform/system/Log.h"

namespace {

// The page's side lives in web/shell/store.js; these only hand bytes across.
EM_JS(int, quib_store_state, (), { return Module.quibStore ? Module.quibStore.state() : 0; });
EM_JS(int, quib_store_size, (const char* name), {
  const bytes = Module.quibStore.record(UTF8ToString(name));
  return bytes ? bytes.length : -1;
});
// Copies without a bounds check: out must have room for the length quib_store_size() just gave.
EM_JS(void, quib_store_copy, (const char* name, char* out), {
  HEAPU8.set(Module.quibStore.record(UTF8ToString(name)), out);
});
// slice() copies the bytes out of the program's memory, which matters because save() frees its
// blob as soon as this returns.
EM_JS(void, quib_store_queue, (const char* name, const char* bytes, int size), {
  Module.quibStore.queue(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});

// Whether a queued save has failed (quota exceeded, the database closed under the page).
EM_JS(int, quib_store_save_failed, (), { return Module.quibStore && Module.quibStore.failed() ? 1 : 0; });

constexpr int STATE_READY = 1;
constexpr int STATE_ELSEWHERE = 3;

}  // namespace

namespace platform {

IndexedDbKeyValueStore::IndexedDbKeyValueStore(std::string name) : recordName(std::move(name)) {}

bool IndexedDbKeyValueStore::openInAnotherTab() { return quib_store_state() == STATE_ELSEWHERE; }

std::filesystem::path IndexedDbKeyValueStore::location() const { return "indexeddb:" + recordName; }

void IndexedDbKeyValueStore::load() {
  if (loaded) return;
  // Set before the early returns below, so a refusal or another tab's lock is final for this
  // object and is logged once.
  loaded = true;
  const int state = quib_store_state();
  available = state == STATE_READY;
  openElsewhere = state == STATE_ELSEWHERE;
  if (openElsewhere) {
    debugLine("local store: the game is open in another tab, this one keeps nothing");
    return;
  }
  if (!available) {
    debugLine("local store: the browser refused storage, the game runs on defaults");
    return;
  }
  const int size = quib_store_size(recordName.c_str());
  if (size < 0) return;  // a first launch
  std::string blob(static_cast<std::size_t>(size), '\0');
  quib_store_copy(recordName.c_str(), blob.data());
  const auto entries = StoreBlob::decode(blob);
  // The store stays available with an empty map, so the next save replaces the unreadable record.
  if (!entries) {
    debugLine("local store: the saved record is unreadable, a fresh store starts");
    return;
  }
  for (const auto& entry : *entries) values.insert_or_assign(entry.key, entry.value);
}

bool IndexedDbKeyValueStore::save() {
  if (!available) return false;
  Entries entries;
  entries.reserve(values.size());
  for (const auto& [key, value] : values) entries.push_back({key, value});
  const std::string blob = StoreBlob::encode(entries);
  quib_store_queue(recordName.c_str(), blob.data(), static_cast<int>(blob.size()));
  return true;
}

KeyValueStore::Snapshot IndexedDbKeyValueStore::readAll() {
  load();
  Snapshot snapshot;
  snapshot.where = location().string();
  if (openElsewhere) {
    snapshot.status = ReadStatus::LOCKED;
    snapshot.detail = "the game is open in another tab";
    return snapshot;
  }
  if (!available) return snapshot;
  snapshot.status = ReadStatus::READ;
  for (const auto& [key, value] : values) snapshot.entries.push_back({key, value});
  return snapshot;
}

std::optional<KeyValueStore::Value> IndexedDbKeyValueStore::get(std::string_view key) {
  load();
  const auto found = values.find(key);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

bool IndexedDbKeyValueStore::write(const Entries& entries) {
  load();
  for (const auto& entry : entries) {
    Value value = entry.value;
    // A flag is kept as a number, true as 1, so get() answers with an std::int64_t, as the SQLite
    // store does.
    if (const auto* flag = std::get_if<bool>(&value)) value = std::int64_t{*flag ? 1 : 0};
    values.insert_or_assign(entry.key, std::move(value));
  }
  // Without storage this returns false, yet the map keeps the change and get() still sees it.
  return save();
}

KeyValueStore::Keeping IndexedDbKeyValueStore::keeping() const {
  if (openElsewhere) return Keeping::KEPT;  // said as LOCKED already
  // Before load() available is false merely because nobody has asked yet, so loaded must be
  // checked too.
  if (loaded && !available) return Keeping::REFUSED;
  return quib_store_save_failed() != 0 ? Keeping::FULL : Keeping::KEPT;
}

bool IndexedDbKeyValueStore::remove(std::string_view key) {
  load();
  const auto found = values.find(key);
  if (found != values.end()) values.erase(found);
  return save();
}

}  // namespace platform
