/*
 * Runs the built game as a process and reads from its trace whether the title music plays around a
 * loss of focus. Each case gets a folder of its own with linked art, generated tones, a stored
 * setting if music is off, and an input script. The game runs 12 fixed steps and writes one trace
 * line per frame, from which musicByFrame cuts the music object.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "GameData/GameData.h"
#include "Manager/MusicManager.h"
#include "Manager/SoundManager.h"
#include "helpers/GameProcess.h"
#include "platform/audio/ToneClip.h"
#include "platform/storage/sqlite/SqliteKeyValueStore.h"

using testing_support::runGame;
using testing_support::TempDir;

namespace {

// The built game's art and fonts with every clip of the game as a short tone, so that the run does
// not depend on the shipped clips.
void makeAssets(const std::filesystem::path& assets) {
  std::filesystem::path built = std::filesystem::path(QUIB_BUILD_DIR) / "assets";
  std::filesystem::create_directories(assets / "sounds");
  // The sounds folder is not among the links, because it is a real folder that the tones below are
  // written into.
  for (const char* dir : {"art", "fonts", "vector-font"}) std::filesystem::create_directory_symlink(built / dir, assets / dir);
  for (auto name : SoundManager::SOUND_ASSETS)
    testing_support::writeToneClipMs(assets / "sounds" / (std::string(name) + ".ogg"), 300);
  for (auto name : MusicManager::MUSIC_ASSETS)
    testing_support::writeToneClipMs(assets / "sounds" / (std::string(name) + ".ogg"), 5000);
}

// The trace's "music" object of every frame, as written.
std::vector<std::string> musicByFrame(const std::filesystem::path& trace) {
  std::vector<std::string> music;
  std::istringstream lines(testing_support::readFile(trace));
  for (std::string line; std::getline(lines, line);) {
    auto at = line.find("\"music\":");
    // The key with its quotes and colon is 8 characters long, so the object starts at at + 8, and
    // at + 7 is subtracted to keep the closing brace. The first brace found ends it, so the object
    // must not hold a nested one. A line without the key adds an empty string, which keeps index
    // and frame in step.
    music.push_back(at == std::string::npos ? std::string() : line.substr(at + 8, line.find('}', at) - at - 7));
  }
  return music;
}

TEST(MusicLifecycleRun, LosingFocusPausesTheTitleMusicAndRegainingItResumesItUnlessMusicIsOff) {
  const std::string playing = R"({"playing":true,"currentMusicId":0})";
  const std::string silent = R"({"playing":false,"currentMusicId":0})";
  // With music off the trace still shows identifier 0: the track is recorded although it is not
  // played.
  struct Case {
    bool musicOn;
    std::string beforePause, whilePaused, afterResume;
  } cases[] = {{true, playing, silent, playing}, {false, silent, silent, silent}};
  for (const auto& c : cases) {
    TempDir dir;
    makeAssets(dir / "assets");
    std::filesystem::create_directories(dir / "data");
    // Without a stored row music is on, so only the other case writes one. The store is closed at
    // the end of this block, before the game opens the same folder.
    if (!c.musicOn) {
      platform::SqliteKeyValueStore store(dir / "data", GameData::APP_STORE_NAME);
      ASSERT_TRUE(store.write({{std::string(GameData::APP_CONFIG_MUSIC), false}}));
    }
    // The script counts frames from 1 and the vector from 0, so the deactivate of frame 5 first
    // shows in music[4] and the activate of frame 10 in music[9].
    testing_support::writeFile(dir / "input.txt", "5 deactivate\n10 activate\n");
    auto run = runGame({"--headless", "--fixed-step", "--frames", "12", "--assets", (dir / "assets").string(),
                        "--data-dir", (dir / "data").string(), "--input", (dir / "input.txt").string(),
                        "--trace", (dir / "trace.jsonl").string()});
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    // A track that failed to play would look just as silent in the trace, so the error line is
    // ruled out separately.
    EXPECT_EQ(run.errorOutput.find("Error : play"), std::string::npos) << run.errorOutput;
    auto music = musicByFrame(dir / "trace.jsonl");
    ASSERT_EQ(music.size(), 12u);
    EXPECT_EQ(music[3], c.beforePause) << c.musicOn;   // frame 4
    EXPECT_EQ(music[4], c.whilePaused) << c.musicOn;   // frame 5
    EXPECT_EQ(music[8], c.whilePaused) << c.musicOn;   // frame 9
    EXPECT_EQ(music[9], c.afterResume) << c.musicOn;   // frame 10
    EXPECT_EQ(music[11], c.afterResume) << c.musicOn;  // frame 12
  }
}

}  // namespace
