/*
 * Forks a child that saves two contrasting states in turn, kills it at a random moment and checks
 * that the store equals one of them completely. The child sends one byte through a pipe after a
 * save returns. The parent waits for the first byte, sleeps, kills, collects the child and drains
 * the pipe before it takes a snapshot. All children share one directory, so a new one starts from
 * whatever the last kill left behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "GameData/StoreTestSupport.h"

namespace {

constexpr int KILLS = 250;
constexpr int LONGEST_DELAY_US = 25'000;
// A fixed seed repeats the delays, though the point each kill hits still depends on scheduling.
constexpr unsigned DELAY_SEED = 0x51A7E;

// Two complete states that differ in every key a save can change.
void applyState(GameData& data, int state) {
  const bool first = state == 0;
  data.soundOn = data.musicOn = data.effectsOn = data.backGroundOn = data.showDesktopStart = first;
  data.rankingSended = !first;
  data.currentNP = first ? 1111 : 2222;
  data.userId = first ? "first@example.org" : "second@example.org";
  data.userNick = first ? "First" : "Second";
  for (unsigned i = 0; i < GameData::BEST_SCORE_COUNT; ++i) {
    Score& entry = data.getScoreVet()[i];
    // Subtracting the index keeps the table in descending order and its entries distinct: 10000,
    // 9999 and so on.
    entry.score = (first ? 10000 : 20000) - i;
    entry.charId = first ? 1 : 2;
    entry.charLvl = first ? 1 : 3;
    entry.petLvl = first ? 2 : 4;
    entry.setDate(std::chrono::year{first ? 2020 : 2021} / std::chrono::May / std::chrono::day{i + 1});
  }
  for (CharData& hero : data.charsData) {
    hero.restaureLevel(first ? 1 : 2);
    hero.restaureLock(first);
  }
  data.petsData[0].restaureLevel(first ? 3 : 4);
  data.petsData[0].restaureLock(!first);
}

std::map<std::string, std::string> stateTable(int state) {
  // The expected table comes from a real save in a scratch directory, so it has the same keys and
  // formatting as the store under test.
  testing_support::TempDir scratch;
  platform::MemoryCredentialStore credentials;
  GameData data(scratch.path(), credentials);
  applyState(data, state);
  EXPECT_TRUE(data.saveNativeData());
  return store_test::snapshot(scratch.path());
}

// Saves the two states in turn until killed, reporting each state once its save has returned.
[[noreturn]] void saveForever(const std::filesystem::path& dataDir, int reportFd) {
  // The loop below has no end, so the kernel is asked to kill the child if the parent dies first.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  platform::MemoryCredentialStore credentials;
  // Opened after the fork, so the child has a store object of its own.
  GameData data(dataDir, credentials);
  for (int state = 1;; state = 1 - state) {
    applyState(data, state);
    if (data.saveNativeData()) {
      const char report = static_cast<char>('0' + state);
      // _exit skips the exit handlers and buffered output inherited from the test process. The
      // parent then sees a normal exit and fails its signal check.
      if (write(reportFd, &report, 1) != 1) _exit(3);
    }
  }
}

using StoreKillTest = store_test::StoreTest;

// A save is one transaction: a process killed at any moment leaves the store holding one complete
// state, never a mix, and never older than the last save that returned.
TEST_F(StoreKillTest, KilledSaverLeavesExactlyOneCompleteState) {
  const std::map<std::string, std::string> states[2] = {stateTable(0), stateTable(1)};
  ASSERT_EQ(states[0].size(), GameData::APP_SAVED_KEY_COUNT);
  ASSERT_NE(states[0], states[1]);
  {
    // The inner scope destroys this object before the first fork, so no child inherits it.
    GameData seedData(dir.path(), credentials);
    applyState(seedData, 0);
    ASSERT_TRUE(seedData.saveNativeData());
  }

  std::mt19937 delays(DELAY_SEED);
  std::uniform_int_distribution<int> delayUs(0, LONGEST_DELAY_US);
  const std::filesystem::path journal = dir.path() / "quib_tavlin_v1.0.7.sqlite3-journal";
  int found[2] = {0, 0};
  int landedMidSave = 0, aheadOfReport = 0;
  long reportedSaves = 0;

  for (int kill = 0; kill < KILLS; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(reports[0]);
      saveForever(dir.path(), reports[1]);
    }
    // While the parent held a write end, the draining loop would never see end of file and would
    // block forever.
    close(reports[1]);
    // Let the first save of this child finish, then kill at a random moment of the ones after it.
    char last = 0;
    ASSERT_EQ(read(reports[0], &last, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(delays)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver ended by itself: " << status;
    char report = 0;
    // Accounts for the byte read before the kill.
    ++reportedSaves;
    // Bytes written before the kill remain in the pipe, so this runs through them to end of file
    // and leaves the newest report in last.
    while (read(reports[0], &report, 1) == 1) {
      last = report;
      ++reportedSaves;
    }
    close(reports[0]);

    std::error_code error;
    // On a missing file file_size returns the largest value and sets error, so the size alone
    // would count it. This precedes the snapshot because SQLite rolls a leftover journal back when
    // the database is next read.
    if (std::filesystem::file_size(journal, error) > 0 && !error) ++landedMidSave;

    const std::map<std::string, std::string> table = store_test::snapshot(dir.path());
    const int lastReported = last - '0';
    if (table == states[lastReported]) {
      ++found[lastReported];
    } else if (table == states[1 - lastReported]) {
      // Committed, but killed before it could report.
      ++found[1 - lastReported];
      ++aheadOfReport;
    } else {
      ADD_FAILURE() << "the store holds neither complete state (" << table.size() << " keys)";
    }
  }

  std::cout << "[ kill test ] " << KILLS << " kills, " << reportedSaves << " saves reported, store held state A "
            << found[0] << "x and state B " << found[1] << "x, " << landedMidSave
            << " kills left a journal behind (mid-save), " << aheadOfReport
            << " found a commit that had not been reported yet\n";
  RecordProperty("kills", KILLS);
  RecordProperty("midSaveKills", landedMidSave);
  // A store matching neither state adds to neither counter, so the sum falls short of KILLS.
  EXPECT_EQ(found[0] + found[1], KILLS);
}

}  // namespace
