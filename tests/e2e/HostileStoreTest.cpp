// The local store as other programs leave it: locked by a second process, someone else's database,
// readable by others. The real binary runs on each and the file is checked afterwards.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "GameData/StoreTestSupport.h"
#include "e2e/HubRunSupport.h"
#include "helpers/StoreLockHolder.h"

namespace {

using testing_support::TempDir;

std::filesystem::path storeFileIn(const std::filesystem::path& dir) {
  return dir / (std::string(GameData::APP_STORE_NAME) + std::string(platform::SqliteKeyValueStore::FILE_EXTENSION));
}

unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<unsigned>(info.st_mode) & 0777u;
}

std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t found = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++found;
  return found;
}

// The file modes are the point of some tests: the usual umask, whatever the runner's is.
struct UsualUmask {
  UsualUmask() : saved(::umask(022)) {}
  ~UsualUmask() { ::umask(saved); }
  mode_t saved;
};

// A database another program made with sqlite: its tables and rows.
void makeDatabase(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Whether the process has this file open (it is then past its start-up and reading the store).
bool hasOpen(pid_t pid, const std::filesystem::path& file) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(entry.path(), linkError) == file) return true;
  }
  return false;
}

}  // namespace

extern char** environ;

TEST(HostileStore, SigtermWhileTheLockIsAwaitedEndsTheGameBeforeAnyFrameAndWritesNothing) {
  hub_test::HubRun run;
  run.seed = hub_test::bestScore(15230, 1);
  run.seedStore();
  const std::map<std::string, std::string> before = store_test::snapshot(run.dir.path());
  const std::filesystem::path store = std::filesystem::canonical(storeFileIn(run.dir.path()));
  testing_support::StoreLockHolder holder(store);
  ASSERT_TRUE(holder.holding());

  std::vector<std::string> args{QUIB_BINARY, "--headless", "--frames", "100000", "--data-dir", run.dir.path().string(),
                                "--trace", (run.dir / "trace.jsonl").string()};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (run.dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The game opens the store only once it is up (its quit requests handled): then it waits for the lock.
  bool waiting = false;
  for (int poll = 0; poll < 2000 && !(waiting = hasOpen(pid, store)); ++poll) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  holder.release();

  ASSERT_TRUE(waiting) << "the game never opened its store";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << testing_support::readFile(run.dir / "stderr.txt");
  EXPECT_EQ(testing_support::readFile(run.dir / "trace.jsonl"), "") << "no frame ran after the quit";
  EXPECT_EQ(store_test::snapshot(run.dir.path()), before);
}

TEST(HostileStore, ALockedStoreStartsOnDefaultsSaysSoOnTheHubAndIsNeverWritten) {
  hub_test::HubRun run;
  run.seed = hub_test::bestScore(15230, 1);
  run.seed.push_back(hub_test::whole("quib_powa", 42));
  run.seed.push_back(hub_test::whole("musicON", 1));
  run.seedStore();
  run.seed.clear();
  const std::map<std::string, std::string> before = store_test::snapshot(run.dir.path());

  testing_support::StoreLockHolder holder(storeFileIn(run.dir.path()));
  ASSERT_TRUE(holder.holding());
  // The notice first, then the settings: music off and closed, which saves.
  run.play("5 tap @btnOk\n8 tap @btnConfig\n15 tap @btnMusic\n25 tap @btnClose\n", 40);
  holder.release();

  EXPECT_EQ(run.at(1)["message"], GameData::MSG_STORE_LOCKED);
  EXPECT_EQ(run.at(1)["popups"], nlohmann::json::array({"PopupMessage"}));
  EXPECT_EQ(run.at(1)["currentNP"], 0) << "the session runs on the defaults";
  EXPECT_TRUE(run.at(1)["select"]["bestScore"].empty());
  EXPECT_FALSE(run.at(6).contains("message"));
  EXPECT_EQ(count(run.result.errorOutput, "another program keeps it locked"), 1u) << run.result.errorOutput;
  EXPECT_EQ(count(run.result.errorOutput, "Local store"), 1u) << "saves say nothing more: " << run.result.errorOutput;
  // Neither the defaults nor the changed setting reached the file; the holder's own write was undone.
  EXPECT_EQ(store_test::snapshot(run.dir.path()), before);
}

TEST(HostileStore, AnotherProgramsDatabaseIsLeftUntouchedAndStopsTheGame) {
  struct Case {
    const char* what;
    const char* sql;
    const char* table;  // named in the line
  } cases[] = {
      {"a settings table", "CREATE TABLE settings(name TEXT, value); INSERT INTO settings VALUES('theme', 'dark')", "settings"},
      {"a kv table beside others",
       "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value); CREATE TABLE contacts(id INTEGER PRIMARY KEY, name);"
       "INSERT INTO contacts(name) VALUES('Ada')",
       "contacts"},
      {"in WAL mode", "PRAGMA journal_mode = WAL; CREATE TABLE notes(body)", "notes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::filesystem::path file = storeFileIn(dir.path());
    makeDatabase(file, c.sql);
    const std::string bytes = testing_support::readFile(file);
    const auto modified = std::filesystem::last_write_time(file);
    const unsigned mode = modeOf(file);

    testing_support::GameRun result =
        testing_support::runGame({"--headless", "--frames", "5", "--fixed-step", "--data-dir", dir.path().string()});

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(count(result.errorOutput, "\n"), 1u) << result.errorOutput;
    EXPECT_NE(result.errorOutput.find(file.string()), std::string::npos) << result.errorOutput;
    EXPECT_NE(result.errorOutput.find(std::string("'") + c.table + "'"), std::string::npos) << result.errorOutput;
    EXPECT_EQ(testing_support::readFile(file), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(file), modified);
    EXPECT_EQ(modeOf(file), mode);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    // Only what the other program had (a WAL database keeps its companions).
    for (const std::string& name : left) EXPECT_EQ(name.rfind(file.filename().string(), 0), 0u) << name;
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.find(".corrupt-") != std::string::npos; }), 0);
  }
}

TEST(HostileStore, AKvTableOfTheWrongShapeAloneIsStillMovedAside) {
  UsualUmask umask;
  TempDir dir;
  const std::filesystem::path file = storeFileIn(dir.path());
  makeDatabase(file, "CREATE TABLE kv(name, data); INSERT INTO kv VALUES('x', 1)");
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  testing_support::GameRun result =
      testing_support::runGame({"--headless", "--frames", "5", "--fixed-step", "--data-dir", dir.path().string()});
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_NE(result.errorOutput.find("moved aside as"), std::string::npos) << result.errorOutput;
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(modeOf(copies[0]), 0600u) << "the copy still holds the player's progress";
  EXPECT_EQ(modeOf(file), 0600u);
}

TEST(HostileStore, TheStoreItsJournalAndTheFoldersTheGameMakesAreTheOwnersOnly) {
  UsualUmask umask;
  TempDir root;
  const std::filesystem::path made = root / "profiles" / "runner";
  hub_test::HubRun run;  // for its script only: the data folder is the new one
  testing_support::writeFile(run.dir / "script.txt", "5 tap @btnConfig\n15 tap @btnClose\n");
  testing_support::GameRun result = testing_support::runGame({"--headless", "--frames", "20", "--fixed-step", "--data-dir",
                                                              made.string(), "--input", (run.dir / "script.txt").string()});
  ASSERT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(modeOf(root / "profiles"), 0700u);
  EXPECT_EQ(modeOf(made), 0700u);
  EXPECT_EQ(modeOf(storeFileIn(made)), 0600u);
  EXPECT_EQ(store_test::snapshot(made).size(), GameData::APP_SAVED_KEY_COUNT) << "the settings' close saved";
  {
    // A second process writing to the store has a journal; SQLite gives it the store's mode.
    testing_support::StoreLockHolder writer(storeFileIn(made));
    ASSERT_TRUE(writer.holding());
    const std::filesystem::path journal = storeFileIn(made).string() + "-journal";
    ASSERT_TRUE(std::filesystem::exists(journal));
    EXPECT_EQ(modeOf(journal), 0600u);
  }

  // A store an older version left readable by others becomes the owner's; a folder given that
  // exists already keeps its mode.
  TempDir existing;
  std::filesystem::permissions(existing.path(), std::filesystem::perms(0755));
  makeDatabase(storeFileIn(existing.path()), "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value)");
  std::filesystem::permissions(storeFileIn(existing.path()), std::filesystem::perms(0644));
  result = testing_support::runGame({"--headless", "--frames", "3", "--fixed-step", "--data-dir", existing.path().string()});
  ASSERT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(modeOf(storeFileIn(existing.path())), 0600u);
  EXPECT_EQ(modeOf(existing.path()), 0755u);
}
