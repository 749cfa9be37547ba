#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GameData/Ranking.h"
#include "GameData/RankingRequests.h"
#include "GameData/Score.h"
#include "platform/display/Canvas.h"
#include "platform/display/Letterbox.h"
#include "platform/storage/KeyValueStore.h"
#include "util/CharData.h"
#include "util/PetData.h"

namespace platform {
class CredentialStore;
class CredentialWorker;
}

// The game's one store: constants, settings, the current run, the player's progress and best runs,
// the leaderboard account, the display metrics, and their persistence in the local store (the
// password in protected storage instead).
class GameData {
 public:
  static constexpr unsigned CHAR_QUIB = 0;
  static constexpr unsigned CHAR_VELMA = 1;
  static constexpr unsigned CHAR_ROBO = 2;
  static constexpr unsigned CHAR_GIMLI = 3;
  static constexpr unsigned PET_SABER = 0;
  static constexpr unsigned CHAR_COUNT = 4;
  static constexpr unsigned PET_COUNT = 1;
  static constexpr unsigned BEST_SCORE_COUNT = 4;

  static constexpr int BASE_WIDTH = display::Canvas::WIDTH;
  static constexpr int BASE_HEIGHT = display::Canvas::HEIGHT;

  static constexpr std::string_view APP_STORE_NAME = "quib_tavlin_v1.0.7";
  static constexpr std::string_view APP_CONFIG_SOUND = "soundON";
  static constexpr std::string_view APP_CONFIG_MUSIC = "musicON";
  static constexpr std::string_view APP_CONFIG_EFFECTS = "effectsON";
  static constexpr std::string_view APP_CONFIG_BACKGROUND = "backON";
  static constexpr std::string_view APP_QUIB_POWA = "quib_powa";
  static constexpr std::string_view APP_DESKTOP_START = "desktop_start";
  static constexpr std::string_view APP_USER_ID = "user_id";
  static constexpr std::string_view APP_USER_PASS = "user_pass";
  static constexpr std::string_view APP_USER_NICK = "user_nick";
  static constexpr std::string_view APP_RANKING_SEND = "ranking_send";
  // Stems of the indexed keys: stem, "_", index, suffix (best_score_0_Score).
  static constexpr std::string_view APP_BEST_SCORRE = "best_score";
  static constexpr std::string_view APP_CHAR_DATA = "char_data";
  static constexpr std::string_view APP_PET_DATA = "pet_data";
  static constexpr std::string_view APP_SUFFIX_SCORE = "_Score";
  static constexpr std::string_view APP_SUFFIX_CHAR_ID = "_CharId";
  static constexpr std::string_view APP_SUFFIX_CHAR_LVL = "_CharLvl";
  static constexpr std::string_view APP_SUFFIX_PET_ID = "_PetId";
  static constexpr std::string_view APP_SUFFIX_PET_LVL = "_PetLvl";
  static constexpr std::string_view APP_SUFFIX_DATE = "_Date";
  static constexpr std::string_view APP_SUFFIX_LEVEL = "_Level";
  static constexpr std::string_view APP_SUFFIX_LOCK = "_Lock";
  // Every save writes this many keys; the password is never one of them.
  static constexpr std::size_t APP_SAVED_KEY_COUNT = 43;

  static GameData& getInstance();

  // On the platform's data directory and credential store.
  GameData();
  // On the given data directory and credential store (which must outlive this object).
  GameData(const std::filesystem::path& dataDir, platform::CredentialStore& credentials);
  ~GameData();
  GameData(const GameData&) = delete;
  GameData& operator=(const GameData&) = delete;

  bool isAndroid() const { return android; }
  bool isIOS() const { return iOS; }
  bool isMobile() const { return android || iOS; }

  // The design canvas keeps its proportions: one scale for both axes, centred, black bars beside it.
  int baseWidth() const { return BASE_WIDTH; }
  int baseHeight() const { return BASE_HEIGHT; }
  int screenWidth() const { return metrics.screenWidth; }
  int screenHeight() const { return metrics.screenHeight; }
  int appWidth() const { return metrics.appWidth; }
  int appHeight() const { return metrics.appHeight; }
  double appScaleX() const { return metrics.appScaleX; }
  double appScaleY() const { return metrics.appScaleY; }
  // Where the canvas sits in the window; touches and the mouse map through it.
  const display::Letterbox& letterbox() const { return metrics.letterbox; }
  // The window's drawable size changed (a resize or fullscreen on the desktop): the scales and the
  // app size follow it. Sizes that are not positive are ignored.
  void setScreenSize(int width, int height);

  std::vector<Score>& getScoreVet() { return bestScores; }
  Score& getScore(unsigned index);
  // Offers a finished run to the best-score table; true when it entered.
  bool setScore(const Score& score);

  // How the session may use the local store, as the start-up read found it.
  enum class StoreAccess {
    READY,        // read (or fresh); saves write it
    LOCKED,       // another program kept it locked: the session runs on defaults and never writes it
    FOREIGN,      // another program's database: nothing is read or written; the game must stop
    UNAVAILABLE,  // cannot be opened or read (reported); saves still try
  };
  // The hub's notice for a session on defaults because the store was locked.
  static inline const std::string MSG_STORE_LOCKED =
      "Your progress cannot be saved right now: another program is using the save file.";
  // The hub's notices for a browser that keeps nothing: storage refused at start (private browsing),
  // or a save that failed later (storage full).
  static inline const std::string MSG_STORE_REFUSED =
      "This browser keeps nothing for this site (private browsing, or storage refused): the game runs on its defaults and cannot save your progress.";
  static inline const std::string MSG_STORE_FULL =
      "Your progress cannot be saved: the browser's storage for this site is full.";

  void loadNativeData();
  // True once every key is durably written. The password goes to protected storage on its worker;
  // its outcome arrives with the worker's answers (passwordKept()).
  bool saveNativeData();

  StoreAccess storeAccess() const { return access; }
  // The store's file and what made it unusable, for the start-up's line.
  const std::string& storeFile() const { return storeWhere; }
  const std::string& storeProblem() const { return storeDetail; }
  // True once, for the hub, when the session runs on defaults because the store was locked.
  bool takeStoreLockedNotice() {
    const bool show = access == StoreAccess::LOCKED && !lockedNoticeShown;
    lockedNoticeShown = true;
    return show;
  }
  // The hub's notice, once, when the store keeps nothing the game writes; nothing otherwise.
  std::optional<std::string> takeStoreKeepingNotice();

  // The password typed in the ranking sign-in: it wins over whatever protected storage answers later,
  // and the plain copy of an older version is dropped, so a stale password never comes back.
  void passwordEntered(const std::string& password);
  // Whether the account is known: protected storage has answered its read (or a password was typed,
  // or an older version's plain copy holds it). Until then the password may still arrive.
  bool accountKnown() const;
  // Runs now when the account is known, otherwise on the frame thread once protected storage answered.
  void whenAccountKnown(std::function<void()> then);
  // Hands protected storage's answers to the store (frame thread, once a frame).
  void deliverCredentialAnswers();
  // Waits for protected storage to answer everything asked so far: tests and tools, never a frame.
  void settleCredentials();
  // Whether protected storage took the last password a save gave it.
  bool passwordKept() const { return lastPasswordKept; }

  static std::string indexedKey(std::string_view stem, unsigned index, std::string_view suffix);

  // The leaderboard: send the best score with the account, fetch the board into `ranking`. The outcome
  // arrives through the callback, `requestInProgress`, `rankingSended` and `ranking`.
  void sendNewRankingData(RankingRequests::Callback doneCall = nullptr) { rankingRequests.sendNewRankingData(std::move(doneCall)); }
  void loadRankingData(RankingRequests::Callback doneCall = nullptr) { rankingRequests.loadRankingData(std::move(doneCall)); }
  // The service's base address; the build's setting unless the command line names another.
  void setRankingServer(std::string address) { rankingRequests.serverAddress = std::move(address); }

  bool soundOn = true;
  bool musicOn = true;
  bool effectsOn = true;
  bool backGroundOn = true;
  bool showDesktopStart = true;
  double gameSpeedMulti = 1;
  unsigned charSelected = CHAR_QUIB;
  unsigned petSelected = PET_SABER;
  bool rankingSended = false;
  std::string userId;
  std::string userPass;
  std::string userNick;
  bool requestInProgress = false;
  std::vector<CharData> charsData;
  std::vector<PetData> petsData;
  unsigned currentPoints = 0;
  unsigned currentNP = 0;
  std::vector<Ranking> ranking;
  RankingRequests rankingRequests{*this};

 private:
  struct Metrics {
    int screenWidth = BASE_WIDTH;
    int screenHeight = BASE_HEIGHT;
    double appScaleX = 1;
    double appScaleY = 1;
    int appWidth = BASE_WIDTH;
    int appHeight = BASE_HEIGHT;
    display::Letterbox letterbox;
  };

  GameData(const std::filesystem::path& dataDir, platform::CredentialStore* credentials);
  void restorePassword(const platform::KeyValueStore::Entries& entries);
  void keepPassword();
  void dropPlainPassword();
  bool storeWritable() const { return access == StoreAccess::READY || access == StoreAccess::UNAVAILABLE; }

  std::vector<Score> bestScores;
  Metrics metrics;
  bool android = false;
  bool iOS = false;
  std::unique_ptr<platform::KeyValueStore> store;
  std::unique_ptr<platform::CredentialWorker> keyring;
  StoreAccess access = StoreAccess::UNAVAILABLE;
  std::string storeWhere;
  std::string storeDetail;
  // What protected storage is known to hold, so a save only talks to the keyring after a change.
  std::optional<std::string> protectedPass;
  std::optional<std::string> askedPass;  // on its way to protected storage, not answered yet
  bool lockedNoticeShown = false;
  bool keepingNoticeShown = false;
  bool passwordAnswered = false;
  bool passwordTyped = false;
  bool lastPasswordKept = true;
  bool keyringKeeps = false;
  // A plain "user_pass" from an older version that stays until protected storage keeps its value.
  bool plainPassPending = false;
};
