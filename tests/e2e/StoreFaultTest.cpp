// The game with its data folder on a file system that refuses writes: full to the brim, or mounted
// read-only. The settings popup's save fails with one debug line, the game plays on with the settings
// it holds, and the store on disk stays exactly as it was. The file systems are mounted in a private
// mount namespace (unshare), so they vanish with the run whatever happens to the test.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GameData/StoreTestSupport.h"

extern char** environ;

namespace {

using nlohmann::json;
using testing_support::TempDir;

// Mounts the fault over the data folder (argument 2), runs the game (the arguments from 4 on), and
// copies what the data folder holds afterwards to argument 3, since a tmpfs goes with the namespace.
constexpr const char* FAULT_SCRIPT = R"sh(set -eu
fault=$1 data=$2 after=$3
shift 3
case $fault in
  full)
    kept=$(mktemp -d)
    cp -a "$data"/. "$kept"/
    mount -t tmpfs -o size=256k quib-full "$data"
    cp -a "$kept"/. "$data"/
    rm -rf "$kept"
    cat /dev/zero >"$data/filler" 2>/dev/null || true
    ;;
  read-only)
    mount --bind "$data" "$data"
    mount -o remount,bind,ro "$data"
    ;;
  probe)
    mount -t tmpfs -o size=16k quib-probe "$data"
    exit 0
    ;;
esac
status=0
"$@" || status=$?
rm -f "$data/filler" 2>/dev/null || true
cp -a "$data"/. "$after"/
exit $status
)sh";

// Opens the settings, turns the music off, closes them (the save), then opens them again.
constexpr const char* SCRIPT =
    "5 tap @btnConfig\n"
    "15 tap @btnMusic\n"
    "31 tap @btnClose\n"
    "50 tap @btnConfig\n";
constexpr unsigned FRAMES = 60;
constexpr unsigned CLOSED_FRAME = 45;

struct FaultRun {
  int exitStatus = -1;
  std::vector<std::string> storeLines;  // debug lines about the local store
  std::vector<json> trace;
};

class StoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::writeFile(scratch / "fault.sh", FAULT_SCRIPT);
    std::filesystem::create_directories(scratch / "probe");
    std::string why;
    if (runFaulted("probe", scratch / "probe", scratch / "probe", {}, why) != 0) {
      GTEST_SKIP() << "cannot mount file systems here (needs root or CAP_SYS_ADMIN and unshare): " << why;
    }
  }

  // Runs the command inside a private mount namespace under the given fault; standard error in why.
  int runFaulted(const std::string& fault, const std::filesystem::path& data, const std::filesystem::path& after,
                 const std::vector<std::string>& command, std::string& errorOutput) {
    std::vector<std::string> args{"unshare", "--mount", "--propagation", "private", "--", "bash",
                                  (scratch / "fault.sh").string(), fault, data.string(), after.string()};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::filesystem::path errFile = scratch / ("stderr-" + fault + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "unshare", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      errorOutput = "unshare cannot be started";
      return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    errorOutput = testing_support::readFile(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  FaultRun play(const std::string& fault, const std::filesystem::path& data, const std::filesystem::path& after) {
    testing_support::writeFile(scratch / "script.txt", SCRIPT);
    const std::vector<std::string> game{QUIB_BINARY,   "--headless", "--fixed-step",
                                        "--frames",    std::to_string(FRAMES), "--data-dir", data.string(),
                                        "--input",     (scratch / "script.txt").string(),
                                        "--trace",     (scratch / "trace.jsonl").string()};
    FaultRun run;
    std::string errorOutput;
    run.exitStatus = runFaulted(fault, data, after, game, errorOutput);
    std::istringstream lines(errorOutput);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("Local store") != std::string::npos) run.storeLines.push_back(line);
    }
    std::istringstream traced(testing_support::readFile(scratch / "trace.jsonl"));
    for (std::string line; std::getline(traced, line);) run.trace.push_back(json::parse(line));
    return run;
  }

  // The game went on after the failed save: every frame ran, the music stayed off as the player set
  // it, and the settings opened again after they had closed.
  static void expectPlayedOn(const FaultRun& run) {
    ASSERT_EQ(run.exitStatus, 0);
    ASSERT_EQ(run.trace.size(), FRAMES);
    EXPECT_FALSE(run.trace.at(CLOSED_FRAME - 1)["music"]["playing"]);
    EXPECT_EQ(run.trace.at(CLOSED_FRAME - 1)["popups"], json::array());
    EXPECT_EQ(run.trace.back()["popups"], json::array({"PopupConfig"}));
    EXPECT_FALSE(run.trace.back()["music"]["playing"]);
  }

  TempDir scratch;
};

TEST_F(StoreFaultTest, AFailedSaveIsOneDebugLineAndLeavesThePreviousStoreIntact) {
  const platform::KeyValueStore::Entries seed{{"musicON", std::int64_t{1}},       {"soundON", std::int64_t{1}},
                                              {"quib_powa", std::int64_t{77}},    {"user_nick", std::string("Seeded")},
                                              {"best_score_0_Score", std::int64_t{1234}}};
  struct Case {
    const char* fault;
    const char* expectedReason;
  };
  for (const Case& fault : {Case{"full", "disk is full"}, Case{"read-only", "readonly"}}) {
    SCOPED_TRACE(fault.fault);
    TempDir data;
    TempDir after;
    {
      platform::SqliteKeyValueStore store(data.path(), GameData::APP_STORE_NAME);
      ASSERT_TRUE(store.write(seed));
    }
    const auto before = store_test::snapshot(data.path());
    ASSERT_EQ(before.at("musicON"), "int:1");

    const FaultRun run = play(fault.fault, data.path(), after.path());
    expectPlayedOn(run);
    ASSERT_EQ(run.storeLines.size(), 1u) << ::testing::PrintToString(run.storeLines);
    EXPECT_NE(run.storeLines[0].find(fault.expectedReason), std::string::npos) << run.storeLines[0];
    EXPECT_EQ(store_test::snapshot(after.path()), before);
    for (const auto& entry : std::filesystem::directory_iterator(after.path())) {
      EXPECT_EQ(entry.path().filename(), std::string(GameData::APP_STORE_NAME) + ".sqlite3")
          << "left behind: " << entry.path();
    }
  }
}

// A read-only folder where the store cannot be made usable: none exists yet (a first launch), or the
// one there is no store and cannot be moved aside. Loading says so once (not once per key), each save
// once more, the game plays on from its defaults, and the folder is left as it was.
TEST_F(StoreFaultTest, AnUnusableStoreIsReportedOnceAtStartAndOncePerSave) {
  struct Case {
    const char* name;
    std::string content;  // of the store file; none when empty
    const char* startReason;
  };
  for (const Case& unusable : {Case{"no store yet", "", "cannot be opened"},
                               Case{"not a store", "these are not the bytes of a store\n", "cannot be moved aside"}}) {
    SCOPED_TRACE(unusable.name);
    TempDir data;
    TempDir after;
    const std::filesystem::path file = data / (std::string(GameData::APP_STORE_NAME) + ".sqlite3");
    if (!unusable.content.empty()) testing_support::writeFile(file, unusable.content);

    const FaultRun run = play("read-only", data.path(), after.path());
    expectPlayedOn(run);
    ASSERT_EQ(run.storeLines.size(), 2u) << ::testing::PrintToString(run.storeLines);
    EXPECT_NE(run.storeLines[0].find(unusable.startReason), std::string::npos) << run.storeLines[0];
    EXPECT_NE(run.storeLines[1].find("nothing saved"), std::string::npos) << run.storeLines[1];
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(after.path())) {
      left.push_back(entry.path().filename().string());
    }
    if (unusable.content.empty()) {
      EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
    } else {
      EXPECT_EQ(left, std::vector<std::string>{file.filename().string()});
      EXPECT_EQ(testing_support::readFile(after / file.filename().string()), unusable.content);
    }
  }
}

}  // namespace
