#include "GameData/GameData.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>

#include "platform/Platform.h"
#include "platform/storage/CredentialStore.h"
#include "platform/storage/CredentialWorker.h"
#include "platform/storage/KeyValueStoreFactory.h"
#include "platform/system/Log.h"

namespace {

using Value = platform::KeyValueStore::Value;

// Products such as 800 * (29 / 800.0) land a hair below the whole number they stand for.
constexpr double FRACTION_GUARD = 1e-9;
constexpr unsigned ANY_WHOLE = std::numeric_limits<unsigned>::max();

int wholePart(double value) { return static_cast<int>(std::floor(value + FRACTION_GUARD)); }

std::optional<bool> asFlag(const Value& value) {
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  if (const auto* whole = std::get_if<std::int64_t>(&value); whole && (*whole == 0 || *whole == 1)) return *whole == 1;
  return std::nullopt;
}

std::optional<unsigned> asWhole(const Value& value, unsigned highest) {
  const auto* whole = std::get_if<std::int64_t>(&value);
  if (!whole || *whole < 0 || *whole > static_cast<std::int64_t>(highest)) return std::nullopt;
  return static_cast<unsigned>(*whole);
}

const std::string* asText(const Value& value) { return std::get_if<std::string>(&value); }

void reportUnusable(std::string_view key) {
  platform::debugLine("Local store: ignoring the unusable value under " + std::string(key));
}

// One persisted member: its key, its value for a save, and its restorer, which refuses a stored value
// of the wrong type or out of range so that the member keeps what it had.
struct StoredField {
  std::string key;
  std::function<Value()> save;
  std::function<bool(const Value&)> restore;
};

StoredField flagField(std::string_view key, bool& member) {
  return {std::string(key), [&member] { return Value(member); },
          [&member](const Value& value) {
            const std::optional<bool> flag = asFlag(value);
            if (flag) member = *flag;
            return flag.has_value();
          }};
}

StoredField wholeField(std::string_view key, unsigned& member, unsigned highest = ANY_WHOLE) {
  return {std::string(key), [&member] { return Value(static_cast<std::int64_t>(member)); },
          [&member, highest](const Value& value) {
            const std::optional<unsigned> whole = asWhole(value, highest);
            if (whole) member = *whole;
            return whole.has_value();
          }};
}

StoredField textField(std::string_view key, std::string& member) {
  return {std::string(key), [&member] { return Value(member); },
          [&member](const Value& value) {
            const std::string* text = asText(value);
            if (text) member = *text;
            return text != nullptr;
          }};
}

template <typename Record>
StoredField levelField(std::string key, Record& record) {
  return {std::move(key), [&record] { return Value(static_cast<std::int64_t>(record.getLevel())); },
          [&record](const Value& value) {
            const std::optional<unsigned> level = asWhole(value, Record::MAX_LEVEL);
            if (level) record.restaureLevel(*level);
            return level.has_value();
          }};
}

template <typename Record>
StoredField lockField(std::string key, Record& record) {
  return {std::move(key), [&record] { return Value(record.getLocked()); },
          [&record](const Value& value) {
            const std::optional<bool> locked = asFlag(value);
            if (locked) record.restaureLock(*locked);
            return locked.has_value();
          }};
}

StoredField dateField(std::string key, Score& entry) {
  return {std::move(key), [&entry] { return Value(entry.getFormatedDate()); },
          [&entry](const Value& value) {
            const std::string* text = asText(value);
            const bool usable = text && Score::isFormatedDate(*text);
            if (usable) entry.restaureDate(*text);
            return usable;
          }};
}

// Every key a save writes, in the order of restoring: the fixed keys, the best-score entries, the
// heroes, the pets. The password is not among them.
std::vector<StoredField> storedFields(GameData& data) {
  std::vector<StoredField> fields;
  fields.reserve(GameData::APP_SAVED_KEY_COUNT);
  fields.push_back(flagField(GameData::APP_CONFIG_SOUND, data.soundOn));
  fields.push_back(flagField(GameData::APP_CONFIG_MUSIC, data.musicOn));
  fields.push_back(flagField(GameData::APP_CONFIG_EFFECTS, data.effectsOn));
  fields.push_back(flagField(GameData::APP_CONFIG_BACKGROUND, data.backGroundOn));
  fields.push_back(wholeField(GameData::APP_QUIB_POWA, data.currentNP));
  fields.push_back(flagField(GameData::APP_DESKTOP_START, data.showDesktopStart));
  fields.push_back(textField(GameData::APP_USER_ID, data.userId));
  fields.push_back(textField(GameData::APP_USER_NICK, data.userNick));
  fields.push_back(flagField(GameData::APP_RANKING_SEND, data.rankingSended));
  for (unsigned index = 0; index < GameData::BEST_SCORE_COUNT; ++index) {
    Score& entry = data.getScoreVet()[index];
    auto key = [index](std::string_view suffix) { return GameData::indexedKey(GameData::APP_BEST_SCORRE, index, suffix); };
    fields.push_back(wholeField(key(GameData::APP_SUFFIX_SCORE), entry.score));
    // Ids and levels index the records, so one out of their range is as good as absent.
    fields.push_back(wholeField(key(GameData::APP_SUFFIX_CHAR_ID), entry.charId, GameData::CHAR_COUNT - 1));
    fields.push_back(wholeField(key(GameData::APP_SUFFIX_CHAR_LVL), entry.charLvl, CharData::MAX_LEVEL));
    fields.push_back(wholeField(key(GameData::APP_SUFFIX_PET_ID), entry.petId, GameData::PET_COUNT - 1));
    fields.push_back(wholeField(key(GameData::APP_SUFFIX_PET_LVL), entry.petLvl, PetData::MAX_LEVEL));
    fields.push_back(dateField(key(GameData::APP_SUFFIX_DATE), entry));
  }
  for (unsigned id = 0; id < GameData::CHAR_COUNT; ++id) {
    fields.push_back(levelField(GameData::indexedKey(GameData::APP_CHAR_DATA, id, GameData::APP_SUFFIX_LEVEL), data.charsData[id]));
    fields.push_back(lockField(GameData::indexedKey(GameData::APP_CHAR_DATA, id, GameData::APP_SUFFIX_LOCK), data.charsData[id]));
  }
  for (unsigned id = 0; id < GameData::PET_COUNT; ++id) {
    fields.push_back(levelField(GameData::indexedKey(GameData::APP_PET_DATA, id, GameData::APP_SUFFIX_LEVEL), data.petsData[id]));
    fields.push_back(lockField(GameData::indexedKey(GameData::APP_PET_DATA, id, GameData::APP_SUFFIX_LOCK), data.petsData[id]));
  }
  return fields;
}

}  // namespace

GameData& GameData::getInstance() {
  static GameData instance;
  return instance;
}

GameData::GameData() : GameData(platform::Platform::get().dataDir(), nullptr) {}

GameData::GameData(const std::filesystem::path& dataDir, platform::CredentialStore& credentialStore)
    : GameData(dataDir, &credentialStore) {}

GameData::GameData(const std::filesystem::path& dataDir, platform::CredentialStore* credentialStore)
    // The player may ask to quit while the store waits for another program's lock.
    : store(platform::openKeyValueStore(dataDir, APP_STORE_NAME, [] { return platform::Platform::get().quitAsked(); })) {
  platform::Platform& platform = platform::Platform::get();
  if (credentialStore) {
    keyring = std::make_unique<platform::CredentialWorker>(*credentialStore);
  } else if (const platform::Platform::CredentialOpener& open = platform.credentialOpener()) {
    keyring = std::make_unique<platform::CredentialWorker>([open, file = store->location()] { return open(file); });
  } else {
    keyring = std::make_unique<platform::CredentialWorker>(platform.credentials());
  }
  const platform::DeviceInfo& device = platform::Platform::get().device();
  android = device.osVersion.starts_with("AND");
  iOS = device.osVersion.starts_with("IOS");
  setScreenSize(device.screenWidth, device.screenHeight);

  for (unsigned id = 0; id < CHAR_COUNT; ++id) charsData.emplace_back(id);
  for (unsigned id = 0; id < PET_COUNT; ++id) petsData.emplace_back(id);
  bestScores.resize(BEST_SCORE_COUNT);

  loadNativeData();
}

GameData::~GameData() = default;

void GameData::setScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  metrics.screenWidth = width;
  metrics.screenHeight = height;
  // The canvas keeps its proportions everywhere, with bars beside it: stretched over today's long phone
  // screens it would widen everything by a third.
  metrics.letterbox = display::Letterbox(width, height);
  metrics.appScaleX = metrics.letterbox.scaleX();
  metrics.appScaleY = metrics.letterbox.scaleY();
  metrics.appWidth = wholePart(BASE_WIDTH * metrics.appScaleX);
  metrics.appHeight = wholePart(BASE_HEIGHT * metrics.appScaleY);
}

Score& GameData::getScore(unsigned index) { return bestScores[index < BEST_SCORE_COUNT ? index : 0]; }

bool GameData::setScore(const Score& entry) {
  for (unsigned place = 0; place < BEST_SCORE_COUNT; ++place) {
    if (bestScores[place].score >= entry.score) continue;
    bestScores.insert(bestScores.begin() + static_cast<std::ptrdiff_t>(place), entry);
    bestScores.pop_back();
    // A new top score has not reached the leaderboard yet.
    if (place == 0) rankingSended = false;
    return true;
  }
  return false;
}

std::string GameData::indexedKey(std::string_view stem, unsigned index, std::string_view suffix) {
  return std::string(stem) + "_" + std::to_string(index) + std::string(suffix);
}

void GameData::loadNativeData() {
  platform::KeyValueStore::Snapshot snapshot = store->readAll();
  storeWhere = snapshot.where;
  storeDetail = snapshot.detail;
  switch (snapshot.status) {
    case platform::KeyValueStore::ReadStatus::READ: access = StoreAccess::READY; break;
    case platform::KeyValueStore::ReadStatus::UNAVAILABLE: access = StoreAccess::UNAVAILABLE; break;
    case platform::KeyValueStore::ReadStatus::FOREIGN:
      // Nothing of another program's file is used; the game stops on it.
      access = StoreAccess::FOREIGN;
      return;
    case platform::KeyValueStore::ReadStatus::LOCKED:
      // Saving the defaults would put them over the player's real progress once the lock goes.
      access = StoreAccess::LOCKED;
      platform::debugLine("Local store " + storeWhere + ": another program keeps it locked (" + storeDetail +
                          "); this session runs on defaults and saves nothing");
      break;
  }
  for (StoredField& field : storedFields(*this)) {
    for (const auto& entry : snapshot.entries) {
      if (entry.key != field.key) continue;
      if (!field.restore(entry.value)) reportUnusable(field.key);
      break;
    }
  }
  restorePassword(snapshot.entries);
}

void GameData::restorePassword(const platform::KeyValueStore::Entries& entries) {
  // Asked on the worker; until it answers, the account is not known yet.
  passwordAnswered = false;
  keyring->load([this](std::optional<std::string> secret, bool keeps) {
    passwordAnswered = true;
    keyringKeeps = keeps;
    protectedPass = secret;
    // A password typed meanwhile, or an older version's plain copy, wins over this late answer.
    if (!passwordTyped && !plainPassPending && secret) userPass = *secret;
    if (plainPassPending) keepPassword();
  });

  // An older version kept the password in the plain store. That copy wins and moves to protected
  // storage; it is dropped only once protected storage keeps it across launches.
  const platform::KeyValueStore::Entry* plain = nullptr;
  for (const auto& entry : entries) {
    if (entry.key == APP_USER_PASS) plain = &entry;
  }
  if (!plain || passwordTyped) return;
  const std::string* text = asText(plain->value);
  if (!text) {
    reportUnusable(APP_USER_PASS);
    return;
  }
  userPass = *text;
  plainPassPending = true;
}

bool GameData::accountKnown() const { return passwordAnswered || passwordTyped || plainPassPending; }

void GameData::whenAccountKnown(std::function<void()> then) {
  if (accountKnown()) {
    then();
    return;
  }
  // The worker answers in order: this runs right after the read has been answered.
  keyring->afterPending(std::move(then));
}

void GameData::deliverCredentialAnswers() { keyring->deliverAnswers(); }

void GameData::settleCredentials() { keyring->settle(); }

void GameData::passwordEntered(const std::string& password) {
  userPass = password;
  passwordTyped = true;
  // The plain copy of an older version would otherwise come back at the next launch without a keyring.
  dropPlainPassword();
  plainPassPending = false;
}

void GameData::dropPlainPassword() {
  if (!storeWritable()) return;
  if (store->remove(APP_USER_PASS)) plainPassPending = false;
}

void GameData::keepPassword() {
  // Before the read has answered, what protected storage holds is unknown: an empty password here
  // only means it has not arrived, and must not remove the stored one.
  if (!accountKnown()) return;
  // The same password on its way already: its answer decides about the plain copy.
  if (askedPass && *askedPass == userPass) return;
  if (!askedPass && passwordAnswered && protectedPass.value_or(std::string()) == userPass) {
    if (plainPassPending && keyringKeeps) dropPlainPassword();
    return;
  }
  const std::string asked = userPass;
  askedPass = asked;
  auto answered = [this, asked](bool kept) {
    if (askedPass == asked) askedPass.reset();
    lastPasswordKept = kept;
    if (!kept) {
      if (plainPassPending)
        platform::debugLine("Local store: the old plain password stays until protected storage takes it");
      return;
    }
    protectedPass = asked;
    if (plainPassPending && keyringKeeps && userPass == asked) dropPlainPassword();
  };
  if (asked.empty()) {
    keyring->clear(answered);
  } else {
    keyring->store(asked, answered);
  }
}

std::optional<std::string> GameData::takeStoreKeepingNotice() {
  if (keepingNoticeShown || access == StoreAccess::LOCKED) return std::nullopt;
  switch (store->keeping()) {
    case platform::KeyValueStore::Keeping::KEPT: return std::nullopt;
    case platform::KeyValueStore::Keeping::REFUSED: keepingNoticeShown = true; return MSG_STORE_REFUSED;
    case platform::KeyValueStore::Keeping::FULL: keepingNoticeShown = true; return MSG_STORE_FULL;
  }
  return std::nullopt;
}

bool GameData::saveNativeData() {
  keepPassword();
  if (!storeWritable()) return false;
  platform::KeyValueStore::Entries entries;
  entries.reserve(APP_SAVED_KEY_COUNT);
  for (StoredField& field : storedFields(*this)) entries.push_back({field.key, field.save()});
  return store->write(entries);
}
