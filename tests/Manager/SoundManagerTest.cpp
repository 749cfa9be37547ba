/*
 * Drives SoundManager against a recording audio device and checks what reaches the device, what
 * goes to the debug output and which identifiers takeStartedSounds() hands back. The fixture
 * builds the manager at the first call of sounds(), so a test can change the clip folder or start
 * capturing output before the clips are loaded. Tests move time on with advance(), which lets
 * effects run out and frees their channels. The last test needs no manager: it compares the asset
 * tables with the clip folder in the source tree.
 */
#include "Manager/AudioTestSupport.h"

using audio_test::AudioTest;
using audio_test::DebugOutput;
using audio_test::EFFECT_MS;
using platform::AudioDevice;

namespace {

struct SoundManagerTest : AudioTest {
  SoundManager& sounds() {
    // Built on first use and then kept, so one test works with one manager and one round of
    // loading. AudioTest::sounds is the clip folder; it needs the qualifier because this method
    // hides the base member of the same name.
    if (!manager) manager = std::make_unique<SoundManager>(data, device, AudioTest::sounds);
    return *manager;
  }
  // As a member of the derived fixture it is destroyed before the base members it was given, data
  // and device.
  std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundManagerTest, EveryIdentifierPlaysItsOwnClipFiftyMillisecondsInOnceOrAHundredTimesMore) {
  struct Case {
    unsigned id;
    unsigned value;
    const char* asset;
  } cases[] = {
      {SoundManager::SOUND_QUIB_JUMP, 0, "SoundJump"},
      {SoundManager::SOUND_QUIB_SLIDE, 1, "SoundSlide"},
      {SoundManager::SOUND_QUIB_CRASHED, 2, "SoundCrashed"},
      {SoundManager::SOUND_PICK_ENERGY, 3, "SoundPickEnergy"},
      {SoundManager::SOUND_ITEM_3, 4, "SoundItem_3"},
      {SoundManager::SOUND_ITEM_HP, 5, "SoundItemHP"},
      {SoundManager::SOUND_ITEM_NP, 6, "SoundItemNP"},
      {SoundManager::SOUND_SCORRE, 7, "SoundScorre"},
      {SoundManager::SOUND_QUIB_DEATH, 8, "SoundDeath"},
      {SoundManager::SOUND_BEST_SCORRE, 9, "SoundBestScore"},
      {SoundManager::SOUND_LIGHTSABER_CUT, 10, "SoundLightsaber"},
      {SoundManager::COUND_MARVIN_JUMP, 11, "Sound_Marvin_Jump"},
      {SoundManager::COUND_MARVIN_SLIDE, 12, "Sound_Marvin_Slide"},
      {SoundManager::COUND_MARVIN_DEATH, 13, "Sound_Marvin_Death"},
      {SoundManager::COUND_MARVIN_CRASHED, 14, "Sound_Marvin_Crash"},
      {SoundManager::SOUND_UI_CLICK, 15, "SoundClick"},
      {SoundManager::SOUND_QUIB_POWER_COMPLETE, 16, "SoundQuibpowa"},
      {SoundManager::SOUND_GIMLI_JUMP, 17, "Sound_Gimli_Jump"},
      {SoundManager::SOUND_GIMLI_SLIDE, 18, "Sound_Gimli_Slide"},
      {SoundManager::SOUND_GIMLI_DEATH, 19, "Sound_Gimli_Death"},
      {SoundManager::SOUND_GIMLI_CRASHED, 20, "Sound_Gimli_Crash"},
  };
  // A new identifier without a row stops the test here, so the table has to grow together with
  // SOUND_COUNT, 21 at present.
  ASSERT_EQ(std::size(cases), SoundManager::SOUND_COUNT);
  DebugOutput debug;
  SoundManager& manager = sounds();
  for (const auto& c : cases) {
    // Pins the number as well as the clip: renumbering the constants fails here even if each one
    // still plays its own asset.
    EXPECT_EQ(c.id, c.value) << c.asset;
    manager.playSound(c.id);
    manager.playSound(c.id, 0.25, true);
    // The record of plays keeps growing, so this identifier's pair is the last two entries. After
    // the third row there are six, and entries 4 and 5 belong to it.
    auto played = plays();
    ASSERT_GE(played.size(), 2u);
    const auto& once = played[played.size() - 2];
    const auto& looped = played.back();
    EXPECT_EQ(once.clipName, c.asset);
    EXPECT_EQ(once.startMs, 50);
    EXPECT_EQ(once.loops, 0);
    EXPECT_EQ(once.volume, 1);
    EXPECT_EQ(looped.clipName, c.asset);
    EXPECT_EQ(looped.startMs, 50);
    EXPECT_EQ(looped.loops, 100);
    EXPECT_EQ(looped.volume, 0.25);
    manager.stopSound(c.id);  // the looped copy would hold its channel for a long while
    // Long enough for the single play to reach its end, so both channels are free before the next
    // row asks for two.
    advance(EFFECT_MS);
  }
  EXPECT_TRUE(debug.lines().empty());
  // Clips are made once, with the manager; playing makes none.
  EXPECT_EQ(callsOf(audio_test::Call::Kind::LOAD).size(), SoundManager::SOUND_COUNT);
}

TEST_F(SoundManagerTest, TheSoundSwitchIsReadAtTheMomentOfPlayingAndSilencesNothingAlreadyPlaying) {
  SoundManager& manager = sounds();
  data.soundOn = false;
  manager.playSound(SoundManager::SOUND_UI_CLICK);
  EXPECT_TRUE(plays().empty());
  data.soundOn = true;
  manager.playSound(SoundManager::SOUND_UI_CLICK);
  ASSERT_EQ(plays().size(), 1u);
  auto channel = plays()[0].channel;
  data.soundOn = false;
  advance(100);
  EXPECT_TRUE(device.isPlaying(channel));
  EXPECT_TRUE(callsOf(audio_test::Call::Kind::STOP).empty());
  // Two plays were requested but one started: the request refused by the switch leaves no entry in
  // the list.
  EXPECT_EQ(manager.takeStartedSounds(), std::vector<unsigned>{SoundManager::SOUND_UI_CLICK});
}

TEST_F(SoundManagerTest, TwoQuickJumpsOverlapAndStopReachesOnlyTheLastOne) {
  SoundManager& manager = sounds();
  manager.playSound(SoundManager::SOUND_QUIB_JUMP);
  advance(100);
  manager.playSound(SoundManager::SOUND_QUIB_JUMP);
  auto played = plays();
  ASSERT_EQ(played.size(), 2u);
  auto first = played[0].channel, second = played[1].channel;
  ASSERT_NE(first, second);
  EXPECT_TRUE(device.isPlaying(first));
  EXPECT_TRUE(device.isPlaying(second));

  manager.stopSound(SoundManager::SOUND_QUIB_JUMP);
  EXPECT_FALSE(device.isPlaying(second));
  EXPECT_TRUE(device.isPlaying(first));
  // A clip starts 50 ms in, so it lasts EFFECT_MS - 50, and 100 ms of that had passed before the
  // second jump. What is advanced here is exactly the rest of the first copy.
  advance(EFFECT_MS - 50 - 100);
  EXPECT_FALSE(device.isPlaying(first));  // the first copy played to its own end
  // 0 is SOUND_QUIB_JUMP. Repeats are kept and stopping a sound takes nothing out of the list,
  // while reading it empties it, as the next line shows.
  EXPECT_EQ(manager.takeStartedSounds(), (std::vector<unsigned>{0, 0}));
  EXPECT_TRUE(manager.takeStartedSounds().empty());
}

TEST_F(SoundManagerTest, AnIdentifierOutsideTheTableWritesOneLineAndDoesNothingElse) {
  SoundManager& manager = sounds();
  // SOUND_COUNT is the first number past the table, so it catches a bound that is off by one; 1000
  // lies far outside.
  for (unsigned id : {SoundManager::SOUND_COUNT, 1000u}) {
    // Building the manager loaded the clips, and those calls are on record. They are dropped so
    // that an empty record below speaks for the two calls under test.
    device.clearCalls();
    DebugOutput debug;
    manager.playSound(id);
    manager.stopSound(id);
    // One line for two calls: the play reports the identifier, the stop stays silent.
    EXPECT_EQ(debug.lines(), std::vector<std::string>{"Error : playSound : no sound with identifier " + std::to_string(id)});
    EXPECT_TRUE(device.calls().empty());
    EXPECT_TRUE(manager.takeStartedSounds().empty());
  }
}

TEST_F(SoundManagerTest, APlaybackFailureIsReportedAndTheGameGoesOn) {
  SoundManager& manager = sounds();
  device.failPlays("the audio device went away");
  DebugOutput debug;
  manager.playSound(SoundManager::SOUND_ITEM_HP);
  EXPECT_EQ(debug.lines(), std::vector<std::string>{"Error : playSound : the audio device went away"});
  EXPECT_TRUE(manager.takeStartedSounds().empty());
  // Lifts the failure. The same manager then plays the same clip again, so a failed play leaves
  // nothing blocked.
  device.failPlays(std::nullopt);
  manager.playSound(SoundManager::SOUND_ITEM_HP);
  EXPECT_EQ(manager.takeStartedSounds(), std::vector<unsigned>{SoundManager::SOUND_ITEM_HP});
}

TEST_F(SoundManagerTest, AClipThatFailsToLoadIsNamedAtStartAndEachTimeItIsAskedFor) {
  std::filesystem::remove(AudioTest::sounds / "SoundItemNP.ogg");
  testing_support::writeFile(AudioTest::sounds / "SoundSlide.ogg", "not a sound");
  // Capturing has to begin before sounds() builds the manager, or the two loading lines would be
  // missed.
  DebugOutput debug;
  SoundManager& manager = sounds();
  for (int round = 0; round < 2; ++round) {
    for (unsigned id = 0; id < SoundManager::SOUND_COUNT; ++id) manager.playSound(id);
    advance(EFFECT_MS + 100);  // every channel free again for the next round
  }
  const auto lines = debug.lines();
  // Two lines from loading, then two broken clips asked for in each of two rounds: 2 + 2 * 2 = 6.
  // SoundSlide comes first because its identifier is 1 and SoundItemNP's is 6.
  ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with("sound SoundSlide cannot be loaded: ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("sound SoundItemNP cannot be loaded: ")) << lines[1];
  // The start-up line's reason, then the same reason each time the clip is asked for, in play order.
  const std::string slideReason = lines[0].substr(std::string("sound ").size());
  const std::string npReason = lines[1].substr(std::string("sound ").size());
  const std::vector<std::string> expected = {
      lines[0], lines[1],
      "Error : playSound : " + slideReason, "Error : playSound : " + npReason,
      "Error : playSound : " + slideReason, "Error : playSound : " + npReason};
  EXPECT_EQ(lines, expected);
  // 21 identifiers less the two broken ones, played in two rounds, give 38 plays; the broken clips
  // do not reach the device as plays.
  EXPECT_EQ(plays().size(), 2 * (SoundManager::SOUND_COUNT - 2));
  auto started = manager.takeStartedSounds();
  EXPECT_EQ(std::count(started.begin(), started.end(), SoundManager::SOUND_ITEM_NP), 0);
  EXPECT_EQ(std::count(started.begin(), started.end(), SoundManager::SOUND_QUIB_SLIDE), 0);
}

TEST(SoundAssets, EveryClipOfTheTablesShipsWithTheGame) {
  std::filesystem::path folder = std::filesystem::path(QUIB_SOURCE_DIR) / "assets" / "sounds";
  bool any = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) any = any || entry.path().extension() == ".ogg";
  // A source tree without the clips skips the test, but one .ogg file in the folder is enough to
  // require the full set.
  if (!any) GTEST_SKIP() << "no clips in " << folder;
  std::vector<std::string_view> names(SoundManager::SOUND_ASSETS.begin(), SoundManager::SOUND_ASSETS.end());
  names.insert(names.end(), MusicManager::MUSIC_ASSETS.begin(), MusicManager::MUSIC_ASSETS.end());
  for (auto name : names) EXPECT_TRUE(std::filesystem::is_regular_file(folder / (std::string(name) + ".ogg"))) << name;
}

}  // namespace
