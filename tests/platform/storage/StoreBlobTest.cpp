/*
 * Checks the encoding that turns a list of entries into one string and back. Decoding gives either
 * the complete list or nothing, so the tests cover full round trips, repeated keys, and records
 * that were cut, altered, extended or given another heading. The round-trip and damage tests share
 * the same sample entries.
 */
#include "platform/storage/StoreBlob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using platform::KeyValueStore;
using platform::StoreBlob;

// The last entry uses all 256 byte values as both key and value, zero and newline included, so an
// encoding that relied on an unescaped separator byte would fail.
KeyValueStore::Entries sample() {
  std::string everyByte;
  for (int c = 0; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
  return {{"bestScore", std::int64_t{4242}},
          {"musicOn", true},
          {"soundOn", false},
          {"nick", std::string("Quib\n2 3 \xc3\xa9")},
          {"empty", std::string()},
          {"lowest", std::numeric_limits<std::int64_t>::min()},
          {"highest", std::numeric_limits<std::int64_t>::max()},
          {everyByte, everyByte}};
}

// Returns the first match and would hide a duplicate key, which is why callers check the number of
// entries as well.
std::optional<KeyValueStore::Value> valueOf(const KeyValueStore::Entries& entries, const std::string& key) {
  for (const auto& entry : entries) {
    if (entry.key == key) return entry.value;
  }
  return std::nullopt;
}

TEST(StoreBlob, EveryEntryComesBackWithBooleansAsWholeNumbers) {
  const auto decoded = StoreBlob::decode(StoreBlob::encode(sample()));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), sample().size());
  for (const auto& entry : sample()) {
    SCOPED_TRACE(entry.key.substr(0, 16));
    KeyValueStore::Value expected = entry.value;
    if (const auto* flag = std::get_if<bool>(&entry.value)) expected = std::int64_t{*flag ? 1 : 0};
    EXPECT_EQ(valueOf(*decoded, entry.key), expected);
  }
  // An empty list still encodes to a readable record, whereas an empty string decodes to nothing,
  // as the cut at length 0 below shows.
  EXPECT_EQ(StoreBlob::decode(StoreBlob::encode({})).value().size(), 0u);
}

TEST(StoreBlob, TheLastWriteOfAKeyWins) {
  const auto decoded =
      StoreBlob::decode(StoreBlob::encode({{"bestScore", std::int64_t{1}}, {"bestScore", std::int64_t{9}}}));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), 1u);
  EXPECT_EQ(valueOf(*decoded, "bestScore"), KeyValueStore::Value{std::int64_t{9}});
}

// A torn or edited record must never come back as part of a store.
TEST(StoreBlob, CutOrAlteredRecordsReadAsNothing) {
  const std::string whole = StoreBlob::encode(sample());
  for (std::size_t length = 0; length < whole.size(); ++length) {
    ASSERT_FALSE(StoreBlob::decode(std::string_view(whole).substr(0, length))) << "cut at " << length;
  }
  // Flips the lowest bit of every seventh byte, each time in a new copy, so one changed bit alone
  // must be enough for refusal.
  for (std::size_t at = 0; at < whole.size(); at += 7) {
    std::string altered = whole;
    altered[at] = static_cast<char>(altered[at] ^ 0x01);
    EXPECT_FALSE(StoreBlob::decode(altered)) << "byte " << at;
  }
  EXPECT_FALSE(StoreBlob::decode(whole + "x"));
  std::string laterFormat = whole;
  laterFormat.replace(0, StoreBlob::MAGIC.size(), "quib-tavlin-store 2\n");
  EXPECT_FALSE(StoreBlob::decode(laterFormat));
}

}  // namespace
