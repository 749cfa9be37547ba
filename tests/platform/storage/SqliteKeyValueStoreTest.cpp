/*
 * Runs the SQLite key-value store against real files in temporary folders: typed values read back
 * through a second connection, replacement and removal, and two kinds of unusable file. A file
 * with unreadable content is renamed with a time stamp and an empty store takes its place. A path
 * that cannot be opened at all stays as it is, and the calls report failure. Both of those tests
 * capture stderr around the store's calls, because the message printed there is part of what they
 * check.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "helpers/GameProcess.h"
#include "platform/storage/sqlite/SqliteKeyValueStore.h"

namespace {

using platform::SqliteKeyValueStore;
using Value = platform::KeyValueStore::Value;
constexpr const char* NAME = "quib_tavlin_v1.0.7";
// The store is given the bare name and adds the suffix itself, so this must stay equal to NAME
// plus ".sqlite3".
constexpr const char* FILE_NAME = "quib_tavlin_v1.0.7.sqlite3";

// Returns bare file names without the folder. Directory iteration has no fixed order, so the names
// are sorted to let tests compare them by position.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> names;
  for (const auto& item : std::filesystem::directory_iterator(dir)) names.push_back(item.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class SqliteKeyValueStoreTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
};

TEST_F(SqliteKeyValueStoreTest, TypedValuesComeBackFromAnotherConnection) {
  // The values are picked to break careless handling. 9007199254740993 is 2^53 + 1, which a double
  // would round to ...992; the quoted text would end an SQL string pasted together by hand; and
  // the three-byte text would shrink to "a" if read as a C string.
  const std::vector<std::pair<std::string, Value>> values = {
      {"flag on", Value(true)},
      {"flag off", Value(false)},
      {"zero", Value(std::int64_t{0})},
      {"large", Value(std::int64_t{9'007'199'254'740'993})},
      {"negative", Value(std::int64_t{-42})},
      {"empty text", Value(std::string())},
      {"text", Value(std::string("Zé's 'quoted'; DROP TABLE kv; --"))},
      {"text with a zero byte", Value(std::string("a\0b", 3))},
  };
  {
    // The block ends this store before the next one opens, so the values have to come from the
    // file.
    SqliteKeyValueStore store(dir.path(), NAME);
    platform::KeyValueStore::Entries entries;
    for (const auto& [key, value] : values) entries.push_back({key, value});
    ASSERT_TRUE(store.write(entries));
  }
  SqliteKeyValueStore reopened(dir.path(), NAME);
  EXPECT_EQ(reopened.file(), dir.path() / FILE_NAME);
  for (const auto& [key, value] : values) {
    SCOPED_TRACE(key);
    // Booleans are kept as the whole numbers 0 and 1.
    const Value expected = std::holds_alternative<bool>(value)
                               ? Value(std::int64_t{std::get<bool>(value) ? 1 : 0})
                               : value;
    EXPECT_EQ(reopened.get(key), expected);
  }
  EXPECT_EQ(reopened.get("never written"), std::nullopt);
  // The count also shows that asking for a missing key did not create a row.
  EXPECT_EQ(reopened.entries().size(), values.size());
}

TEST_F(SqliteKeyValueStoreTest, WriteReplacesAndRemoveDeletes) {
  SqliteKeyValueStore store(dir.path(), NAME);
  ASSERT_TRUE(store.write({{"key", Value(std::int64_t{1})}, {"other", Value(std::string("x"))}}));
  // This write changes the key's type from number to text and leaves "other" out; the last check
  // finds "other" still there, so a write merges into the store instead of replacing it.
  ASSERT_TRUE(store.write({{"key", Value(std::string("now text"))}}));
  EXPECT_EQ(store.get("key"), Value(std::string("now text")));

  EXPECT_TRUE(store.remove("key"));
  EXPECT_EQ(store.get("key"), std::nullopt);
  EXPECT_TRUE(store.remove("key")) << "removing an absent key succeeds";
  EXPECT_EQ(SqliteKeyValueStore(dir.path(), NAME).get("other"), Value(std::string("x")));
}

struct UnreadableFile {
  const char* name;
  std::function<std::string(const std::filesystem::path& scratch)> content;
};

// Builds a real store file with enough rows to span several pages, then damages it.
std::string damagedStore(const std::filesystem::path& scratch, std::size_t from, std::size_t length) {
  {
    SqliteKeyValueStore store(scratch, "damaged");
    platform::KeyValueStore::Entries rows;
    // 400 values of 40 characters are 16,000 bytes before any keys, so the file reaches past byte
    // 8192, where the furthest damage asked for below ends.
    for (int i = 0; i < 400; ++i) rows.push_back({"key " + std::to_string(i), Value(std::string(40, 'v'))});
    EXPECT_TRUE(store.write(rows));
  }
  std::string bytes = testing_support::readFile(scratch / "damaged.sqlite3");
  EXPECT_GT(bytes.size(), from + length);
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), length, '\xa5');
  return bytes;
}

TEST_F(SqliteKeyValueStoreTest, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
  const std::vector<UnreadableFile> files = {
      {"text file", [](const std::filesystem::path&) { return std::string("these are not the bytes of a store\n"); }},
      {"damaged header", [](const std::filesystem::path& scratch) { return damagedStore(scratch, 16, 12); }},
      {"damaged page", [](const std::filesystem::path& scratch) { return damagedStore(scratch, 4096, 4096); }},
      // A schema format number from a future SQLite: "unsupported file format", a plain SQLITE_ERROR.
      {"unknown schema format", [](const std::filesystem::path& scratch) {
         // A length of zero damages nothing, so the file differs from a good one only in byte 47,
         // the low byte of the header's schema format number.
         std::string bytes = damagedStore(scratch, 0, 0);
         bytes[47] = '\x05';
         return bytes;
       }},
  };
  for (const UnreadableFile& file : files) {
    SCOPED_TRACE(file.name);
    // The damaged file is built in a folder of its own, so that the listing of dataDir shows only
    // what the tested store left there.
    testing_support::TempDir scratch, dataDir;
    const std::string original = file.content(scratch.path());
    testing_support::writeFile(dataDir / FILE_NAME, original);

    // Capturing starts before the constructor and ends after the write, so the single line
    // expected below covers opening and first use together.
    testing::internal::CaptureStderr();
    SqliteKeyValueStore store(dataDir.path(), NAME);
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(store.write({{"after", Value(true)}}));
    const std::string debugOutput = testing::internal::GetCapturedStderr();

    EXPECT_EQ(std::count(debugOutput.begin(), debugOutput.end(), '\n'), 1) << debugOutput;
    EXPECT_NE(debugOutput.find("moved aside"), std::string::npos) << debugOutput;
    const std::vector<std::filesystem::path> names = filesIn(dataDir.path());
    // The store is still open here, so a side file left next to it would also fail this count. The
    // fresh store sorts first because its name is the beginning of the other one.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], FILE_NAME);
    const std::string aside = names[1].string();
    const std::string prefix = std::string(FILE_NAME) + ".corrupt-";
    ASSERT_TRUE(aside.starts_with(prefix)) << aside;
    const std::string stamp = aside.substr(prefix.size());
    EXPECT_FALSE(stamp.empty());
    EXPECT_TRUE(std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; })) << aside;
    // The digits are read as seconds since the epoch and may be up to a minute away from the
    // present time.
    EXPECT_NEAR(std::stoll(stamp), std::time(nullptr), 60);
    EXPECT_EQ(testing_support::readFile(dataDir / aside), original) << "the damaged file is kept as it was";
  }
}

TEST_F(SqliteKeyValueStoreTest, StoreThatCannotBeOpenedIsLeftInPlace) {
  // A folder where the file belongs: nothing to read, but nothing damaged either.
  std::filesystem::create_directory(dir / FILE_NAME);
  testing::internal::CaptureStderr();
  SqliteKeyValueStore store(dir.path(), NAME);
  EXPECT_FALSE(store.write({{"key", Value(true)}}));
  EXPECT_EQ(store.get("key"), std::nullopt);
  // Removing an absent key succeeds on an open store, so false here reports the store's failure
  // and not the missing key.
  EXPECT_FALSE(store.remove("key"));
  const std::string debugOutput = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(debugOutput.empty());
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::filesystem::path>{FILE_NAME});
}

}  // namespace
