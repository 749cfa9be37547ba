// The local store as someone else may have left it: every key the game saves (and keys it never
// wrote) holding values of every SQLite type, a kv table of the wrong shape, or a file that is no
// database at all. Restoring it must keep every member in its range; what was restored must save,
// and a second launch must restore exactly the same state.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "GameData/GameData.h"
#include "platform/storage/CredentialStore.h"
#include "platform/storage/sqlite/SqliteKeyValueStore.h"

namespace {

using fuzz_support::require;

// kMaxValue is the name FuzzedDataProvider::ConsumeEnum looks for.
enum class Layout { KV_TABLE, KV_WITHOUT_KEY, FOREIGN_TABLE, RAW_BYTES, kMaxValue = RAW_BYTES };
// The storage classes a SQLite value can have. ConsumeEnum draws from zero up to kMaxValue, so a
// type added after NULL_VALUE stays undrawn until kMaxValue moves with it.
enum class StoredType { INTEGER, REAL, TEXT, BLOB, NULL_VALUE, kMaxValue = NULL_VALUE };

constexpr std::size_t MAX_KEY_LENGTH = 40;
constexpr std::size_t MAX_VALUE_LENGTH = 64;

fuzz_support::ScratchDir& scratch() {
  static fuzz_support::ScratchDir dir;
  return dir;
}

std::filesystem::path storeFile() {
  return scratch().path() / (std::string(GameData::APP_STORE_NAME) + std::string(platform::SqliteKeyValueStore::FILE_EXTENSION));
}

// Every key a save writes, read back from a real save so that a key added to the game is fuzzed
// too, and the password key of older versions.
const std::vector<std::string>& knownKeys() {
  // The lambda runs once, on the first call, and saves into a folder of its own, so clearing the
  // shared scratch folder does not touch it. That folder is declared first and so destroyed last,
  // after the game and the store that use it.
  static const std::vector<std::string> keys = [] {
    fuzz_support::ScratchDir dir;
    platform::MemoryCredentialStore credentials;
    GameData data(dir.path(), credentials);
    data.settleCredentials();
    require(data.saveNativeData(), "a fresh store saves");
    std::vector<std::string> names;
    platform::SqliteKeyValueStore store(dir.path(), GameData::APP_STORE_NAME);
    for (const auto& entry : store.entries()) names.push_back(entry.key);
    names.emplace_back(GameData::APP_USER_PASS);
    return names;
  }();
  return keys;
}

// Binds the insert's second parameter. The value column declares no type, so SQLite stores what is
// bound without converting it, and the game meets exactly the drawn type.
void bindHostileValue(sqlite3_stmt* insert, FuzzedDataProvider& input) {
  switch (input.ConsumeEnum<StoredType>()) {
    case StoredType::INTEGER:
      sqlite3_bind_int64(insert, 2, input.ConsumeIntegral<std::int64_t>());
      break;
    case StoredType::REAL:
      sqlite3_bind_double(insert, 2, input.ConsumeFloatingPoint<double>());
      break;
    case StoredType::TEXT: {
      const std::string text = input.ConsumeRandomLengthString(MAX_VALUE_LENGTH);
      // The explicit size lets zero bytes and broken UTF-8 through too; SQLITE_TRANSIENT makes
      // SQLite copy the text, which is gone before the insert runs.
      sqlite3_bind_text64(insert, 2, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    case StoredType::BLOB: {
      const std::string blob = input.ConsumeRandomLengthString(MAX_VALUE_LENGTH);
      sqlite3_bind_blob64(insert, 2, blob.data(), blob.size(), SQLITE_TRANSIENT);
      break;
    }
    case StoredType::NULL_VALUE:
      sqlite3_bind_null(insert, 2);
      break;
  }
}

void writeDatabase(Layout layout, FuzzedDataProvider& input) {
  sqlite3* db = nullptr;
  require(sqlite3_open(storeFile().c_str(), &db) == SQLITE_OK, "the scratch database opens");
  const char* schema = layout == Layout::KV_TABLE         ? "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value)"
                       : layout == Layout::KV_WITHOUT_KEY ? "CREATE TABLE kv(key, value)"
                                                          : "CREATE TABLE settings(key, value)";
  // A key drawn twice leaves one row in the table with a primary key, since OR REPLACE drops the
  // earlier one, but two rows in the kv table without a key.
  const char* insertSql = layout == Layout::FOREIGN_TABLE ? "INSERT INTO settings VALUES(?1, ?2)"
                                                          : "INSERT OR REPLACE INTO kv VALUES(?1, ?2)";
  // Both settings must come before BEGIN, as SQLite does not change them inside a transaction. The
  // file lives for one input, so it needs no durability.
  sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  require(sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK, "the scratch table is made");
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  require(sqlite3_prepare_v2(db, insertSql, -1, &insert, nullptr) == SQLITE_OK, "the scratch insert prepares");
  const std::vector<std::string>& keys = knownKeys();
  while (input.remaining_bytes() > 0) {
    // The range includes its upper end, which stands for a made-up key: with 10 known keys, 0 to 9
    // pick one of them and 10 draws a random string.
    const std::size_t pick = input.ConsumeIntegralInRange<std::size_t>(0, keys.size());
    const std::string key = pick < keys.size() ? keys[pick] : input.ConsumeRandomLengthString(MAX_KEY_LENGTH);
    sqlite3_bind_text64(insert, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    bindHostileValue(insert, input);
    // A row the database refuses is simply left out. The reset is needed because SQLite rejects
    // new bindings on a statement that has been stepped and not reset.
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

std::string fileBytes() {
  std::ifstream in(storeFile(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeRawFile(FuzzedDataProvider& input) {
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  // The temporary stream is flushed and closed at the end of its statement, so the file is
  // complete before the game opens it. With no bytes left the file is empty, which SQLite takes
  // for a new database.
  std::ofstream(storeFile(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The isfinite checks refuse NaN as well as infinities. The results of getNextLevelNP are dropped:
// the calls are there for a crash or sanitizer report inside them.
void requireInRange(GameData& data) {
  for (Score& entry : data.getScoreVet()) {
    require(entry.charId < GameData::CHAR_COUNT, "a best score names a hero that exists");
    require(entry.petId < GameData::PET_COUNT, "a best score names a pet that exists");
    require(entry.charLvl <= CharData::MAX_LEVEL && entry.petLvl <= PetData::MAX_LEVEL, "best-score levels are in range");
    require(Score::isFormatedDate(entry.getFormatedDate()), "a best score keeps a real date");
  }
  for (const CharData& hero : data.charsData) {
    require(hero.getLevel() <= CharData::MAX_LEVEL, "a hero's level is in range");
    require(std::isfinite(hero.getHPMod()), "a hero's health modifier is finite");
    (void)hero.getNextLevelNP();
  }
  for (const PetData& pet : data.petsData) {
    require(pet.getLevel() <= PetData::MAX_LEVEL, "the pet's level is in range");
    require(std::isfinite(pet.getActionTime()), "the pet's pause is finite");
    (void)pet.getNextLevelNP();
  }
}

// Heroes and pets are compared by level and lock alone, so the modifiers and pauses that
// requireInRange checks are not part of this comparison.
bool sameState(GameData& a, GameData& b) {
  bool same = a.soundOn == b.soundOn && a.musicOn == b.musicOn && a.effectsOn == b.effectsOn &&
              a.backGroundOn == b.backGroundOn && a.showDesktopStart == b.showDesktopStart &&
              a.currentNP == b.currentNP && a.rankingSended == b.rankingSended && a.userId == b.userId &&
              a.userNick == b.userNick && a.userPass == b.userPass;
  for (unsigned i = 0; i < GameData::BEST_SCORE_COUNT; ++i) {
    const Score& x = a.getScore(i);
    const Score& y = b.getScore(i);
    same = same && x.score == y.score && x.charId == y.charId && x.charLvl == y.charLvl && x.petId == y.petId &&
           x.petLvl == y.petLvl && x.getFormatedDate() == y.getFormatedDate();
  }
  for (unsigned id = 0; id < GameData::CHAR_COUNT; ++id) {
    same = same && a.charsData[id].getLevel() == b.charsData[id].getLevel() &&
           a.charsData[id].getLocked() == b.charsData[id].getLocked();
  }
  for (unsigned id = 0; id < GameData::PET_COUNT; ++id) {
    same = same && a.petsData[id].getLevel() == b.petsData[id].getLevel() &&
           a.petsData[id].getLocked() == b.petsData[id].getLocked();
  }
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  knownKeys();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  scratch().clear();
  FuzzedDataProvider input(bytes, size);
  // Integers come off the end of the input, so the last byte picks the layout, modulo 4: a 6 gives
  // 2, FOREIGN_TABLE. An empty input gives KV_TABLE with no rows.
  const Layout layout = input.ConsumeEnum<Layout>();
  if (layout == Layout::RAW_BYTES) {
    writeRawFile(input);
  } else {
    writeDatabase(layout, input);
  }

  // The keyring outlives the game, so both launches share one.
  platform::MemoryCredentialStore credentials;
  const std::string before = layout == Layout::FOREIGN_TABLE ? fileBytes() : std::string();
  GameData first(scratch().path(), credentials);
  first.loadNativeData();
  first.settleCredentials();
  requireInRange(first);
  if (layout == Layout::FOREIGN_TABLE) {
    // Another program's database: nothing of it is used and nothing in it changes, saves included.
    require(first.storeAccess() == GameData::StoreAccess::FOREIGN, "a database with other tables is not ours");
    // The save is tried before the bytes are compared, so the comparison covers loading, settling
    // and saving.
    require(!first.saveNativeData(), "nothing is saved into another program's database");
    require(fileBytes() == before, "another program's database stays as it was");
    return 0;
  }
  require(first.saveNativeData(), "whatever was restored can be saved");
  first.settleCredentials();
  // Stands for the next launch: it shares the folder and the keyring with the first, so what it
  // holds was read from there and not handed over in memory.
  GameData second(scratch().path(), credentials);
  second.settleCredentials();
  requireInRange(second);
  require(sameState(first, second), "a saved state restores as it was");
  return 0;
}
