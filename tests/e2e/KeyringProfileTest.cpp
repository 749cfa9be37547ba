// The leaderboard password in the real keyring, as the game binary keeps it: one item per data
// folder, the old shared item read once for the default folder, and every keyring call off the frame
// thread, so frames go on while the keyring is held.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "e2e/HubRunSupport.h"
#include "helpers/LoopbackServers.h"
#include "platform/storage/KeyringTestSupport.h"

namespace {

using hub_test::HubRun;
using testing_support::CannedHttpServer;

std::filesystem::path storeFileIn(const std::filesystem::path& dir) {
  return dir / (std::string(GameData::APP_STORE_NAME) + std::string(platform::SqliteKeyValueStore::FILE_EXTENSION));
}

// The keyring item the game uses for the store in this folder.
platform::SecretCredentialStore itemFor(const std::filesystem::path& dir) {
  return platform::SecretCredentialStore(platform::SecretCredentialStore::accountForStore(storeFileIn(dir)));
}

// The userPass values of the sends the peer received, in order.
std::vector<std::string> sentPasswords(const CannedHttpServer& peer) {
  std::vector<std::string> found;
  for (const std::string& request : peer.requestsReceived()) {
    const auto at = request.find("userPass=");
    if (at == std::string::npos) continue;
    const auto end = request.find('&', at);
    found.push_back(request.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9));
  }
  return found;
}

platform::KeyValueStore::Entries seededAccount(bool withNick) {
  platform::KeyValueStore::Entries entries = hub_test::bestScore(15230, 1);
  entries.push_back(hub_test::text("user_id", "runner@example.org"));
  if (withNick) entries.push_back(hub_test::text("user_nick", "Runner"));
  return entries;
}

// The process that owns the keyring on this session bus, stopped while this lives: every call to it
// waits, as behind an unlock prompt that stays open.
class HeldKeyring {
 public:
  HeldKeyring() {
    FILE* answer = popen("dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                         "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null",
                         "r");
    if (!answer) return;
    char line[128] = {0};
    unsigned long found = 0;
    if (std::fgets(line, sizeof line, answer)) std::sscanf(line, " uint32 %lu", &found);
    pclose(answer);
    if (found > 1 && kill(static_cast<pid_t>(found), SIGSTOP) == 0) pid = static_cast<pid_t>(found);
  }
  ~HeldKeyring() { resume(); }
  bool held() const { return pid > 0; }
  void resume() {
    if (pid > 0) kill(pid, SIGCONT);
    pid = -1;
  }

 private:
  pid_t pid = -1;
};

std::size_t traceLines(const HubRun& run) {
  const std::string text = testing_support::readFile(run.dir / "trace.jsonl");
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Waits (bounded) until the running game has traced this many frames.
bool waitForFrames(const HubRun& run, std::size_t frames) {
  for (int i = 0; i < 600 && traceLines(run) < frames; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return traceLines(run) >= frames;
}

// Long enough for a keyring that is slow to answer its first call on a busy machine: the sends wait
// for its read, so a run that ended before it answered would send nothing.
constexpr unsigned KEYRING_FRAMES = 150;

class KeyringProfileTest : public keyring_test::KeyringTest {};

}  // namespace

TEST_F(KeyringProfileTest, EachDataFolderKeepsItsOwnPassword) {
  CannedHttpServer board(hub_test::formReply("success=passFailed"));
  HubRun first, second;
  first.paced = second.paced = true;
  first.seed = seededAccount(true);
  second.seed = seededAccount(true);
  first.extraArgs = second.extraArgs = {"--ranking-url", board.baseUrl()};
  platform::SecretCredentialStore firstItem = itemFor(first.dir.path());
  ASSERT_TRUE(firstItem.store("first-Secret"));

  first.play("5 tap @btnRanking\n", KEYRING_FRAMES);
  second.play("5 tap @btnRanking\n", KEYRING_FRAMES);

  // The first folder's send carries its password; the second has none and asks for one.
  EXPECT_EQ(sentPasswords(board), std::vector<std::string>{"first-Secret"});
  EXPECT_EQ(second.last()["popups"], nlohmann::json::array({"PopupSendRanking"}));
  EXPECT_EQ(itemFor(second.dir.path()).load(), std::nullopt);
  EXPECT_EQ(firstItem.load(), "first-Secret");
  firstItem.clear();
}

TEST_F(KeyringProfileTest, TheOldSharedItemIsReadOnceForTheDefaultFolderOnly) {
  testing_support::TempDir home;
  const char* oldHome = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> savedHome = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const std::filesystem::path defaultFolder = home / "QuibTavlin" / "quib-tavlin";
  platform::SecretCredentialStore shared{std::string(platform::SecretCredentialStore::DEFAULT_ACCOUNT)};
  ASSERT_TRUE(shared.store("shared-Secret"));

  CannedHttpServer board(hub_test::formReply("success=passFailed"));
  HubRun other;
  other.paced = true;
  other.seed = seededAccount(true);
  other.extraArgs = {"--ranking-url", board.baseUrl()};
  other.play("5 tap @btnRanking\n", KEYRING_FRAMES);  // a folder of its own: the shared item is not its password
  EXPECT_TRUE(sentPasswords(board).empty());
  EXPECT_EQ(shared.load(), "shared-Secret");

  {
    platform::SqliteKeyValueStore store(defaultFolder, GameData::APP_STORE_NAME);
    ASSERT_TRUE(store.write(seededAccount(true)));
  }
  HubRun asDefault;  // its folder only holds the script and trace; the store is the default one
  asDefault.paced = true;
  asDefault.extraArgs = {"--ranking-url", board.baseUrl()};
  testing_support::writeFile(asDefault.dir / "script.txt", "5 tap @btnRanking\n");
  testing_support::GameRun result = testing_support::runGame(
      {"--headless", "--frames", std::to_string(KEYRING_FRAMES), "--input", (asDefault.dir / "script.txt").string(), "--ranking-url", board.baseUrl()});
  if (savedHome) {
    setenv("XDG_DATA_HOME", savedHome->c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  ASSERT_EQ(result.exitStatus, 0) << result.errorOutput;

  EXPECT_EQ(sentPasswords(board), std::vector<std::string>{"shared-Secret"});
  EXPECT_EQ(shared.load(), std::nullopt) << "moved, so it is read once";
  platform::SecretCredentialStore own = itemFor(defaultFolder);
  EXPECT_EQ(own.load(), "shared-Secret");
  own.clear();
  shared.clear();
}

TEST_F(KeyringProfileTest, FramesGoOnWhileTheKeyringIsHeldAndASendWaitsForItsRead) {
  CannedHttpServer board(hub_test::formReply("success=passFailed"));
  HubRun run;
  run.paced = true;
  run.seed = seededAccount(true);
  run.extraArgs = {"--ranking-url", board.baseUrl()};
  platform::SecretCredentialStore item = itemFor(run.dir.path());
  ASSERT_TRUE(item.store("kept-Secret"));

  HeldKeyring keyringHeld;
  if (!keyringHeld.held()) GTEST_SKIP() << "cannot find the keyring's process on the session bus";
  std::thread game([&run] { run.play("5 tap @btnRanking\n", 120); });
  const bool reached = waitForFrames(run, 40);
  // Forty frames traced with the keyring held, and the send issued at frame 5 still waits.
  const int seenWhileHeld = board.requestsSeen();
  keyringHeld.resume();
  game.join();

  EXPECT_TRUE(reached) << "the frames stopped while the keyring was held";
  EXPECT_EQ(seenWhileHeld, 0);
  ASSERT_EQ(run.trace.size(), 120u);
  EXPECT_TRUE(run.at(40)["popups"].empty()) << "an unknown account is not an incomplete one";
  EXPECT_EQ(sentPasswords(board), std::vector<std::string>{"kept-Secret"});
  item.clear();
}

TEST_F(KeyringProfileTest, APasswordTypedWhileTheKeyringIsHeldWinsOverItsLateAnswer) {
  CannedHttpServer board(hub_test::formReply("success=passFailed"));
  HubRun run;
  run.paced = true;
  run.seed = seededAccount(false);  // no nick: the hub asks for the account
  run.extraArgs = {"--ranking-url", board.baseUrl()};
  platform::SecretCredentialStore item = itemFor(run.dir.path());
  ASSERT_TRUE(item.store("kept-Secret"));

  HeldKeyring keyringHeld;
  if (!keyringHeld.held()) GTEST_SKIP() << "cannot find the keyring's process on the session bus";
  std::thread game([&run] {
    run.play("5 tap @btnRanking\n7 tap @txtEmail\n8 text runner@example.org\n9 tap @txtPass\n10 text typed-Secret\n"
             "11 tap @txtNick\n12 text Runner\n14 tap @btnSend\n"
             // After the keyring answered: back to the best scores and to the board again, a second send.
             "80 tap @btnBestScore\n82 tap @btnRanking\n",
             120);
  });
  const bool reached = waitForFrames(run, 40);
  keyringHeld.resume();
  game.join();

  EXPECT_TRUE(reached);
  EXPECT_EQ(sentPasswords(board), (std::vector<std::string>{"typed-Secret", "typed-Secret"}));
  item.clear();
}
