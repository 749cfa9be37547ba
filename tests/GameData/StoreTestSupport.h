#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GameData/GameData.h"
#include "helpers/GameProcess.h"
#include "platform/storage/CredentialStore.h"
#include "platform/storage/sqlite/SqliteKeyValueStore.h"

namespace store_test {

using Value = platform::KeyValueStore::Value;

inline std::string describe(const Value& value) {
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "bool:true" : "bool:false";
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return "int:" + std::to_string(*whole);
  return "text:" + std::get<std::string>(value);
}

// Every row of the store's table, rendered so that two snapshots compare as text.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& dataDir) {
  platform::SqliteKeyValueStore store(dataDir, GameData::APP_STORE_NAME);
  std::map<std::string, std::string> rows;
  for (const auto& entry : store.entries()) rows[entry.key] = describe(entry.value);
  return rows;
}

// A data folder of its own and a credential store that lives as long as the test.
class StoreTest : public ::testing::Test {
 protected:
  platform::SqliteKeyValueStore plainStore() { return {dir.path(), GameData::APP_STORE_NAME}; }
  void seed(const std::string& key, const Value& value) {
    platform::SqliteKeyValueStore store(dir.path(), GameData::APP_STORE_NAME);
    ASSERT_TRUE(store.write({{key, value}}));
  }

  testing_support::TempDir dir;
  platform::MemoryCredentialStore credentials;
};

}  // namespace store_test
