/*
 * Checks how GameData loads from and saves to its SQLite key-value file, using temporary
 * directories. Building a GameData on a directory loads what is stored there and saveNativeData()
 * writes it back, so two instances built in turn on one directory stand for two launches.
 * persistedMembers() pairs stored keys with a way to change and read the member, and the
 * round-trip and bad-value tests walk that table, comparing values as text. savedKeys() spells out
 * the stored names separately, so a key renamed in GameData shows up as a difference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <set>

#include "GameData/StoreTestSupport.h"

namespace {

using store_test::StoreTest;
using store_test::Value;
using namespace std::chrono_literals;

// A char pointer would land in this overload, because pointer to bool is a standard conversion and
// beats the one to std::string; words have to arrive as std::string objects.
std::string text(bool flag) { return flag ? "true" : "false"; }
std::string text(unsigned number) { return std::to_string(number); }
std::string text(const std::string& words) { return "'" + words + "'"; }

// One persisted member: the key it is saved under, a change away from its default, and how to read it.
struct PersistedMember {
  std::string key;
  // Must leave the member at a valid value other than its default, or the round trip would prove
  // nothing.
  std::function<void(GameData&)> change;
  std::function<std::string(GameData&)> read;
};

std::string bestKey(unsigned index, const std::string& suffix) {
  return "best_score_" + std::to_string(index) + suffix;
}

// Builds 39 rows: 9 single members, 5 for each of the 4 best runs, 2 for each of the 4 heroes and
// 2 for the pet. The four _PetId keys have no row, because pet 0 is the only valid id and also the
// default, so no valid change exists.
std::vector<PersistedMember> persistedMembers() {
  // 4'000'000'000 is above the signed 32-bit maximum of 2'147'483'647 but fits an unsigned, so a
  // signed step on the way would show. The nick mixes a non-ASCII letter, quotes and a semicolon,
  // which must all come back unchanged.
  std::vector<PersistedMember> members = {
      {"soundON", [](GameData& g) { g.soundOn = false; }, [](GameData& g) { return text(g.soundOn); }},
      {"musicON", [](GameData& g) { g.musicOn = false; }, [](GameData& g) { return text(g.musicOn); }},
      {"effectsON", [](GameData& g) { g.effectsOn = false; }, [](GameData& g) { return text(g.effectsOn); }},
      {"backON", [](GameData& g) { g.backGroundOn = false; }, [](GameData& g) { return text(g.backGroundOn); }},
      {"quib_powa", [](GameData& g) { g.currentNP = 4'000'000'000u; }, [](GameData& g) { return text(g.currentNP); }},
      {"desktop_start", [](GameData& g) { g.showDesktopStart = false; },
       [](GameData& g) { return text(g.showDesktopStart); }},
      {"user_id", [](GameData& g) { g.userId = "runner@example.org"; }, [](GameData& g) { return text(g.userId); }},
      {"user_nick", [](GameData& g) { g.userNick = "Zé \"Runner\"; DROP"; }, [](GameData& g) { return text(g.userNick); }},
      {"ranking_send", [](GameData& g) { g.rankingSended = true; }, [](GameData& g) { return text(g.rankingSended); }},
  };
  // The lambdas run after this loop has ended, so they capture i by value. Values differ between
  // neighbouring slots, which exposes a mixed-up index.
  for (unsigned i = 0; i < 4; ++i) {
    members.push_back({bestKey(i, "_Score"), [i](GameData& g) { g.getScoreVet()[i].score = 90000 - 1000 * i; },
                       [i](GameData& g) { return text(g.getScoreVet()[i].score); }});
    // Gives 3, 2, 1, 3 for slots 0 to 3: never the default 0 and never above 3, the last hero id.
    members.push_back({bestKey(i, "_CharId"), [i](GameData& g) { g.getScoreVet()[i].charId = 3 - i % 3; },
                       [i](GameData& g) { return text(g.getScoreVet()[i].charId); }});
    members.push_back({bestKey(i, "_CharLvl"), [i](GameData& g) { g.getScoreVet()[i].charLvl = 4 - i; },
                       [i](GameData& g) { return text(g.getScoreVet()[i].charLvl); }});
    members.push_back({bestKey(i, "_PetLvl"), [i](GameData& g) { g.getScoreVet()[i].petLvl = 1 + i; },
                       [i](GameData& g) { return text(g.getScoreVet()[i].petLvl); }});
    // Slots get 5 to 8 March 2019, fixed days that cannot equal the default, which is today's
    // date.
    members.push_back({bestKey(i, "_Date"),
                       [i](GameData& g) { g.getScoreVet()[i].setDate(2019y / std::chrono::March / std::chrono::day{i + 5}); },
                       [i](GameData& g) { return g.getScoreVet()[i].getFormatedDate(); }});
  }
  for (unsigned id = 0; id < 4; ++id) {
    const std::string stem = "char_data_" + std::to_string(id);
    members.push_back({stem + "_Level", [id](GameData& g) { g.charsData[id].restaureLevel(id + 1); },
                       [id](GameData& g) { return text(g.charsData[id].getLevel()); }});
    // Heroes do not share one default lock (0 and 1 start open, 2 and 3 locked), so the change
    // flips the current state; a fixed value would match the default for two of them.
    members.push_back({stem + "_Lock", [id](GameData& g) { g.charsData[id].restaureLock(!g.charsData[id].getLocked()); },
                       [id](GameData& g) { return text(g.charsData[id].getLocked()); }});
  }
  members.push_back({"pet_data_0_Level", [](GameData& g) { g.petsData[0].restaureLevel(3); },
                     [](GameData& g) { return text(g.petsData[0].getLevel()); }});
  members.push_back({"pet_data_0_Lock", [](GameData& g) { g.petsData[0].restaureLock(true); },
                     [](GameData& g) { return text(g.petsData[0].getLocked()); }});
  return members;
}

// The 43 keys a save writes, as the stored format names them.
std::set<std::string> savedKeys() {
  // 9 single keys, 4 x 6 for the best runs, 4 x 2 for the heroes and 2 for the pet make 43.
  std::set<std::string> keys = {"soundON", "musicON",   "effectsON",   "backON",      "quib_powa",
                                "desktop_start", "user_id", "user_nick", "ranking_send"};
  for (unsigned i = 0; i < 4; ++i)
    for (const char* suffix : {"_Score", "_CharId", "_CharLvl", "_PetId", "_PetLvl", "_Date"}) keys.insert(bestKey(i, suffix));
  for (unsigned id = 0; id < 4; ++id)
    for (const char* suffix : {"_Level", "_Lock"}) keys.insert("char_data_" + std::to_string(id) + suffix);
  keys.insert("pet_data_0_Level");
  keys.insert("pet_data_0_Lock");
  return keys;
}

std::string todayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  // Day, month and year take 10 characters plus the terminator, which fits the 16 bytes. The day
  // is the local one, in the same layout as getFormatedDate().
  std::strftime(buffer, sizeof buffer, "%d/%m/%Y", &local);
  return buffer;
}

using GameDataStoreTest = StoreTest;

// Nothing is seeded, so these values come from the constructor alone. The later tests take the
// same state as their baseline by reading a fresh instance.
TEST_F(GameDataStoreTest, FreshInstallHasTheDefaults) {
  const std::string today = todayText();
  GameData data(dir.path(), credentials);

  EXPECT_TRUE(data.soundOn && data.musicOn && data.effectsOn && data.backGroundOn);
  EXPECT_TRUE(data.showDesktopStart);
  EXPECT_EQ(data.currentNP, 0u);
  EXPECT_EQ(data.charSelected, GameData::CHAR_QUIB);
  EXPECT_EQ(data.petSelected, GameData::PET_SABER);
  EXPECT_FALSE(data.rankingSended);
  EXPECT_EQ(data.userId, "");
  EXPECT_EQ(data.userPass, "");
  EXPECT_EQ(data.userNick, "");
  EXPECT_TRUE(data.ranking.empty());
  ASSERT_EQ(data.getScoreVet().size(), 4u);
  for (const Score& entry : data.getScoreVet()) {
    EXPECT_EQ(entry.score + entry.charId + entry.charLvl + entry.petId + entry.petLvl, 0u);
    EXPECT_EQ(entry.getFormatedDate(), today);
  }
  const std::vector<bool> heroLocks = {false, false, true, true};
  ASSERT_EQ(data.charsData.size(), 4u);
  for (unsigned id = 0; id < 4; ++id) {
    EXPECT_EQ(data.charsData[id].getLocked(), heroLocks[id]) << "hero " << id;
    EXPECT_EQ(data.charsData[id].getLevel(), 0u) << "hero " << id;
  }
  ASSERT_EQ(data.petsData.size(), 1u);
  EXPECT_FALSE(data.petsData[0].getLocked());
  EXPECT_EQ(data.petsData[0].getLevel(), 0u);
}

TEST_F(GameDataStoreTest, SaveWritesExactlyTheFortyThreeKeysWithTheirTypes) {
  GameData data(dir.path(), credentials);
  data.userId = "someone@example.org";
  data.userPass = "not-in-the-table";
  ASSERT_TRUE(data.saveNativeData());

  platform::SqliteKeyValueStore store(dir.path(), GameData::APP_STORE_NAME);
  EXPECT_EQ(store.file().filename(), "quib_tavlin_v1.0.7.sqlite3");
  std::set<std::string> keys;
  for (const auto& entry : store.entries()) {
    keys.insert(entry.key);
    // Six keys hold text: the user id, the nick and the four dates. The others must be stored as a
    // non-text type.
    const bool isText = entry.key == "user_id" || entry.key == "user_nick" || entry.key.ends_with("_Date");
    EXPECT_EQ(std::holds_alternative<std::string>(entry.value), isText) << entry.key;
    EXPECT_NE(store_test::describe(entry.value), "text:not-in-the-table") << entry.key;
  }
  // Comparing whole sets catches an extra key as well as a lost one. The next check ties
  // APP_SAVED_KEY_COUNT to the same 43.
  EXPECT_EQ(keys, savedKeys());
  EXPECT_EQ(keys.size(), GameData::APP_SAVED_KEY_COUNT);
}

// Each member is changed alone, saved by one instance and restored by a second one on the same file:
// the change must come back under its own key and nowhere else.
TEST_F(GameDataStoreTest, EveryKeyRoundTripsAcrossInstancesOnTheSameFile) {
  const std::vector<PersistedMember> members = persistedMembers();
  std::vector<std::string> defaults;
  {
    testing_support::TempDir freshDir;
    GameData fresh(freshDir.path(), credentials);
    for (const PersistedMember& member : members) defaults.push_back(member.read(fresh));
  }

  for (std::size_t changed = 0; changed < members.size(); ++changed) {
    SCOPED_TRACE(members[changed].key);
    // A new directory for each change keeps the previous one from leaking into this round.
    testing_support::TempDir launchDir;
    std::string expected;
    {
      GameData first(launchDir.path(), credentials);
      members[changed].change(first);
      expected = members[changed].read(first);
      // A change equal to the default would pass the comparison below even if nothing had been
      // saved.
      ASSERT_NE(expected, defaults[changed]) << "the change must differ from the default";
      ASSERT_TRUE(first.saveNativeData());
    }
    GameData second(launchDir.path(), credentials);
    for (std::size_t i = 0; i < members.size(); ++i)
      EXPECT_EQ(members[i].read(second), i == changed ? expected : defaults[i]) << members[i].key;
  }
}

// With every member changed at once the second instance saves back exactly what the first wrote,
// including the pet id of the best runs (only pet 0 exists).
TEST_F(GameDataStoreTest, SecondInstanceSavesBackTheSameTable) {
  {
    GameData first(dir.path(), credentials);
    for (const PersistedMember& member : persistedMembers()) member.change(first);
    ASSERT_TRUE(first.saveNativeData());
  }
  const auto written = store_test::snapshot(dir.path());
  // Without this count, two equally incomplete tables would still compare equal below.
  ASSERT_EQ(written.size(), GameData::APP_SAVED_KEY_COUNT);
  GameData second(dir.path(), credentials);
  ASSERT_TRUE(second.saveNativeData());
  EXPECT_EQ(store_test::snapshot(dir.path()), written);
}

TEST_F(GameDataStoreTest, SelectionAndRunStateStartOverAtEachLaunch) {
  {
    GameData first(dir.path(), credentials);
    first.charSelected = GameData::CHAR_GIMLI;
    first.currentPoints = 777;
    first.gameSpeedMulti = 2;
    first.requestInProgress = true;
    // The save has to succeed here; otherwise the defaults seen below could come from a failed
    // write instead of from members that are not stored.
    ASSERT_TRUE(first.saveNativeData());
  }
  GameData second(dir.path(), credentials);
  EXPECT_EQ(second.charSelected, GameData::CHAR_QUIB);
  EXPECT_EQ(second.petSelected, GameData::PET_SABER);
  EXPECT_EQ(second.currentPoints, 0u);
  EXPECT_EQ(second.gameSpeedMulti, 1.0);
  EXPECT_FALSE(second.requestInProgress);
}

struct BadValue {
  std::string key;
  Value stored;
};

// A stored value of the wrong type or out of range is as good as absent: the member keeps its
// default, the rest of the store still loads, and one debug line names the key.
TEST_F(GameDataStoreTest, BadStoredValuesAreTreatedAsAbsent) {
  // Each value fails by type or by range. 1 << 32 is 4'294'967'296, one more than a 32-bit
  // unsigned holds; hero id 4 and levels 5 and 9 lie above the highest valid 3 and 4; pet id 1 has
  // no pet. "2024-01-05" has the wrong layout, while "32/01/2024" has the right one but names no
  // real day.
  const std::vector<BadValue> cases = {
      {"soundON", Value(std::string("false"))},
      {"soundON", Value(std::int64_t{2})},
      {"desktop_start", Value(std::int64_t{-1})},
      {"ranking_send", Value(std::string("true"))},
      {"quib_powa", Value(std::int64_t{-5})},
      {"quib_powa", Value(std::int64_t{1} << 32)},
      {"quib_powa", Value(std::string("100"))},
      {"user_id", Value(std::int64_t{12345})},
      {"user_nick", Value(std::int64_t{1})},
      {"best_score_0_Score", Value(std::int64_t{-1})},
      {"best_score_3_Score", Value(std::int64_t{9'000'000'000})},
      {"best_score_1_CharId", Value(std::int64_t{4})},
      {"best_score_0_CharLvl", Value(std::int64_t{5})},
      {"best_score_2_PetId", Value(std::int64_t{1})},
      {"best_score_3_PetLvl", Value(std::string("2"))},
      {"best_score_0_Date", Value(std::string("2024-01-05"))},
      {"best_score_1_Date", Value(std::string("32/01/2024"))},
      {"best_score_2_Date", Value(std::int64_t{20240105})},
      {"char_data_1_Level", Value(std::int64_t{5})},
      {"char_data_0_Level", Value(std::int64_t{-1})},
      {"char_data_2_Level", Value(std::string("4"))},
      {"char_data_3_Lock", Value(std::string("no"))},
      {"char_data_2_Lock", Value(std::int64_t{7})},
      {"pet_data_0_Level", Value(std::int64_t{9})},
      {"pet_data_0_Lock", Value(std::int64_t{-3})},
  };
  const std::vector<PersistedMember> members = persistedMembers();
  std::map<std::string, std::string> defaults;
  {
    testing_support::TempDir freshDir;
    GameData fresh(freshDir.path(), credentials);
    for (const PersistedMember& member : members) defaults[member.key] = member.read(fresh);
    // persistedMembers() has no _PetId row, so this default is read by hand for the one case that
    // needs it.
    defaults["best_score_2_PetId"] = text(fresh.getScoreVet()[2].petId);
  }

  for (const BadValue& bad : cases) {
    SCOPED_TRACE(bad.key + " = " + store_test::describe(bad.stored));
    testing_support::TempDir launchDir;
    {
      // Writes through the store itself, since it needs values that GameData would not save.
      // effectsON goes in as false, the opposite of its default, to show that loading carries on
      // past the bad key. The scope closes this store before GameData opens the file.
      platform::SqliteKeyValueStore store(launchDir.path(), GameData::APP_STORE_NAME);
      ASSERT_TRUE(store.write({{bad.key, bad.stored}, {"effectsON", Value(false)}}));
    }
    testing::internal::CaptureStderr();
    GameData data(launchDir.path(), credentials);
    const std::string debugOutput = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(data.effectsOn) << "a good value next to the bad one still loads";
    // Without this branch the loop below would find no matching row for the pet id and check
    // nothing.
    if (bad.key == "best_score_2_PetId") {
      EXPECT_EQ(text(data.getScoreVet()[2].petId), defaults[bad.key]);
    } else {
      for (const PersistedMember& member : members) {
        if (member.key == bad.key) {
          EXPECT_EQ(member.read(data), defaults[bad.key]);
        }
      }
    }
    EXPECT_NE(debugOutput.find(bad.key), std::string::npos) << debugOutput;
    // One newline means one line: the 41 keys that are simply absent from this store must not be
    // reported.
    EXPECT_EQ(std::count(debugOutput.begin(), debugOutput.end(), '\n'), 1) << debugOutput;
  }
}

// Covers the valid side of the limit; the bad-value cases cover the other side with level 5.
TEST_F(GameDataStoreTest, LevelFourIsTheHighestThatRestores) {
  seed("char_data_1_Level", Value(std::int64_t{4}));
  seed("pet_data_0_Level", Value(std::int64_t{4}));
  GameData data(dir.path(), credentials);
  EXPECT_EQ(data.charsData[1].getLevel(), 4u);
  EXPECT_EQ(data.petsData[0].getLevel(), 4u);
}

// A damaged store never stops the game: it starts with the defaults and its next save lands in a
// fresh file.
TEST_F(GameDataStoreTest, UnreadableStoreFileStartsFresh) {
  // A run of one repeated byte lacks the header that every SQLite 3 database starts with, so the
  // file exists but cannot be read as one.
  testing_support::writeFile(dir / "quib_tavlin_v1.0.7.sqlite3", std::string(8192, '\x5a'));
  {
    testing::internal::CaptureStderr();
    GameData data(dir.path(), credentials);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(data.soundOn);
    EXPECT_EQ(data.currentNP, 0u);
    // Differs from the default 0, so the next launch can only show it if the save really reached a
    // readable file.
    data.currentNP = 31;
    EXPECT_TRUE(data.saveNativeData());
  }
  GameData next(dir.path(), credentials);
  EXPECT_EQ(next.currentNP, 31u);
}

}  // namespace
