/*
 * Follows MusicManager through play, stop, pause and resume on the recording device of AudioTest.
 * The tests move the clock by hand and then read the recorded calls, with their start offset,
 * repeats and volume, beside the manager's own isPlaying() and currentMusicId. Pause saves the
 * position of a playing track, and resume starts that track again from there, provided that it was
 * not stopped in between and music is still on.
 */
#include "Manager/AudioTestSupport.h"

using audio_test::AudioTest;
using audio_test::Call;
using audio_test::DebugOutput;
using audio_test::STAGE_MS;
using platform::AudioDevice;

namespace {

struct MusicManagerTest : AudioTest {
  // The body runs after the music member has been built, so the loads and releases of its
  // construction are wiped and a test sees only its own calls.
  MusicManagerTest() { device.clearCalls(); }
  MusicManager music{data, device, sounds};

  // Plays the run's music and lets it run for a while.
  void runStageMusicFor(double ms) {
    music.playMusic(MusicManager::MUSIC_STAGE_01, 0.7);
    advance(ms);
  }
};

TEST_F(MusicManagerTest, PlayMakesANewClipOfTheTrackAndStartsIt150MillisecondsInFor300Repeats) {
  // The third case repeats the first: its clip is loaded once more, which shows that no clip is
  // kept between plays.
  struct Case {
    unsigned id;
    double volume;
    const char* asset;
  } cases[] = {{MusicManager::MUSIC_START, 1, "Music_Start"}, {MusicManager::MUSIC_STAGE_01, 0.7, "Music_Stage_01"},
               {MusicManager::MUSIC_START, 1, "Music_Start"}};
  for (const auto& c : cases) {
    device.clearCalls();
    music.playMusic(c.id, c.volume);
    ASSERT_EQ(callsOf(Call::Kind::LOAD).size(), 1u) << c.asset;
    EXPECT_EQ(callsOf(Call::Kind::LOAD)[0].clipName, c.asset);
    ASSERT_EQ(plays().size(), 1u);
    auto play = plays()[0];
    EXPECT_EQ(play.clipName, c.asset);
    EXPECT_EQ(play.startMs, 150);
    EXPECT_EQ(play.loops, 300);
    EXPECT_EQ(play.volume, c.volume);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.currentMusicId, static_cast<int>(c.id));
    music.stopMusic();
    EXPECT_FALSE(music.isPlaying());
    // The manager's flag and the device are asked separately, since clearing the flag alone would
    // leave the channel sounding.
    EXPECT_FALSE(device.isPlaying(play.channel));
  }
}

// Has no manager and clears no calls, so the test can see what the constructor does to the device.
struct NewMusicManagerTest : AudioTest {};

TEST_F(NewMusicManagerTest, BothTracksAreReadWhenTheManagerIsMadeAndNothingPlays) {
  MusicManager music(data, device, sounds);
  std::vector<std::string> loaded;
  for (const auto& call : callsOf(Call::Kind::LOAD)) loaded.push_back(call.clipName);
  EXPECT_EQ(loaded, (std::vector<std::string>{"Music_Start", "Music_Stage_01"}));
  // Both clips are released again after the reading; playMusic loads the clip it needs anew.
  EXPECT_EQ(callsOf(Call::Kind::RELEASE).size(), 2u);
  EXPECT_TRUE(plays().empty());
  EXPECT_FALSE(music.isPlaying());
}

TEST_F(MusicManagerTest, WithMusicOffPlayRecordsTheIdentifierAndPlaysNothingSoTheHubTriesAgain) {
  data.musicOn = false;
  music.playMusic(MusicManager::MUSIC_STAGE_01, 0.7);
  // The identifier is recorded although no call reaches the device. isPlaying() stays false, so a
  // caller can tell that the music still has to be started.
  EXPECT_EQ(music.currentMusicId, 1);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_TRUE(device.calls().empty());
  data.musicOn = true;
  music.playMusic(MusicManager::MUSIC_START);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(music.currentMusicId, 0);
  // Turning music off later silences nothing by itself; the settings popup stops the music.
  data.musicOn = false;
  EXPECT_TRUE(device.isPlaying(plays().back().channel));
}

TEST_F(MusicManagerTest, DeactivatingAndActivatingContinuesTheRunMusicWhereItStoppedAtItsVolume) {
  // The track starts 150 ms in, so it stands at 2495 ms when the pause comes.
  runStageMusicFor(2345);
  music.pause();
  EXPECT_FALSE(music.isPlaying());
  EXPECT_FALSE(device.isPlaying(plays().back().channel));
  advance(60000);  // away for a minute: the track does not move on
  music.resume();
  EXPECT_TRUE(music.isPlaying());
  auto resumed = plays().back();
  EXPECT_EQ(resumed.clipName, "Music_Stage_01");
  EXPECT_EQ(resumed.startMs, 150 + 2345);
  EXPECT_EQ(resumed.loops, 300);
  EXPECT_EQ(resumed.volume, 0.7);
  // A second pause counts on from there, and every repeat of the resumed play starts at that point.
  advance(1000);
  music.pause();
  music.resume();
  EXPECT_EQ(plays().back().startMs, 150 + 2345 + 1000);
  advance(3000);  // past the end of the 6 s track: back to where the resumed play began
  // The resumed play began at 3495 ms of a 6000 ms track, so 2505 ms are left. Of the 3000 ms, 495
  // remain after the wrap, which gives 3495 + 495 = 3990. The repeat returns to 3495 and not to
  // 150.
  EXPECT_EQ(device.position(plays().back().channel), 3495 + (3000 - (STAGE_MS - 3495)));
}

// Rounds a position the sound card reports between two milliseconds.
class FractionalPositions final : public AudioDevice {
 public:
  explicit FractionalPositions(AudioDevice& inner) : inner(inner) {}
  Clip loadClip(const std::filesystem::path& file, std::string& error) override { return inner.loadClip(file, error); }
  void releaseClip(Clip clip) override { inner.releaseClip(clip); }
  Channel play(Clip clip, int startMs, int loops, double volume, std::string& error) override {
    return inner.play(clip, startMs, loops, volume, error);
  }
  void stop(Channel channel) override { inner.stop(channel); }
  // The only call that is changed on its way: 1150 is reported as 1150.97.
  double position(Channel channel) override { return inner.position(channel) + 0.97; }
  bool isPlaying(Channel channel) override { return inner.isPlaying(channel); }

 private:
  // A reference, so the wrapped device has to outlive this one.
  AudioDevice& inner;
};

TEST_F(MusicManagerTest, PauseKeepsWholeMilliseconds) {
  FractionalPositions between(device);
  MusicManager onCard(data, between, sounds);
  onCard.playMusic(MusicManager::MUSIC_START);
  advance(1000);
  onCard.pause();
  onCard.resume();
  // 150 + 1000 + 0.97 is cut to 1150; rounding to the nearest would give 1151.
  EXPECT_EQ(plays().back().startMs, 1150);
}

TEST_F(MusicManagerTest, ResumeStartsOnlyATrackThatPauseStopped) {
  // Each story leaves the manager in a state from which resume() must start nothing. It receives
  // the fixture because it needs the manager, the clock and the settings.
  struct Case {
    const char* story;
    std::function<void(MusicManagerTest&)> before;
  } cases[] = {
      {"the first activate at launch", [](MusicManagerTest&) {}},
      {"music already playing", [](MusicManagerTest& t) { t.runStageMusicFor(500); }},
      {"paused after the hero's death stopped the music",
       [](MusicManagerTest& t) {
         t.runStageMusicFor(500);
         t.music.stopMusic();
         // Pause finds nothing playing here and must not mark the track as one to continue.
         t.music.pause();
       }},
      {"stopped after an earlier pause and resume",
       [](MusicManagerTest& t) {
         t.runStageMusicFor(500);
         t.music.pause();
         t.music.resume();
         t.advance(500);
         // The resume above has used up the pause, so after this stop nothing is left to continue.
         t.music.stopMusic();
       }},
      {"stopped while paused",
       [](MusicManagerTest& t) {
         t.runStageMusicFor(500);
         t.music.pause();
         // The stop also has to discard what the pause saved, or resume() would bring back music
         // that was ended.
         t.music.stopMusic();
       }},
      {"music switched off while paused",
       [](MusicManagerTest& t) {
         t.runStageMusicFor(500);
         t.music.pause();
         // The pause is still waiting to be resumed, so the setting alone holds the music back.
         t.data.musicOn = false;
       }},
  };
  for (const auto& c : cases) {
    MusicManagerTest& self = *this;
    // All stories share one fixture, so music and setting are put back first. The recorded plays
    // add up from story to story, which is why they are compared with a count taken just before
    // resume().
    music.stopMusic();
    data.musicOn = true;
    c.before(self);
    // Remembered instead of expecting false, because one story leaves the music playing and it has
    // to go on.
    bool wasPlaying = music.isPlaying();
    auto playsBefore = plays().size();
    music.resume();
    EXPECT_EQ(plays().size(), playsBefore) << c.story;
    EXPECT_EQ(music.isPlaying(), wasPlaying) << c.story;
  }
}

TEST_F(MusicManagerTest, PauseWithNothingPlayingSavesNothing) {
  music.pause();
  EXPECT_TRUE(device.calls().empty());
  runStageMusicFor(400);
  music.pause();
  // Pause asks the device for the position only when something plays, so the number of these calls
  // shows which pauses took effect. The position is 150 + 400 = 550, and the second pause asks
  // nothing more.
  auto positions = callsOf(Call::Kind::POSITION);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].positionMs, 550);
  music.pause();
  EXPECT_EQ(callsOf(Call::Kind::POSITION).size(), 1u);
}

TEST_F(MusicManagerTest, FailuresWriteTheMusicLineAndLeaveThePlayingFlagAsItWas) {
  // The clip was there when the manager read both tracks; removed now, it makes the load inside
  // playMusic fail.
  std::filesystem::remove(sounds / "Music_Stage_01.ogg");
  {
    DebugOutput debug;
    music.playMusic(MusicManager::MUSIC_STAGE_01, 0.7);
    auto lines = debug.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Error : playMusic : ")) << lines[0];
    EXPECT_NE(lines[0].find("Music_Stage_01"), std::string::npos) << lines[0];
    EXPECT_FALSE(music.isPlaying());
    // The identifier is recorded even though the track could not be loaded.
    EXPECT_EQ(music.currentMusicId, 1);
  }
  {
    DebugOutput debug;
    music.playMusic(7);
    EXPECT_EQ(debug.lines(), std::vector<std::string>{"Error : playMusic : no music with identifier 7"});
    EXPECT_FALSE(music.isPlaying());
  }
  music.playMusic(MusicManager::MUSIC_START);
  ASSERT_TRUE(music.isPlaying());
  // Stays in force for both blocks below, the plain play and the one that resume() makes.
  device.failPlays("the audio device went away");
  {
    DebugOutput debug;
    music.playMusic(MusicManager::MUSIC_START);
    EXPECT_EQ(debug.lines(), std::vector<std::string>{"Error : playMusic : the audio device went away"});
    // The flag is still true from the play that worked, because a failure does not touch it. In
    // the next block pause() has set it to false, and it stays false for the same reason.
    EXPECT_TRUE(music.isPlaying());
  }
  {
    music.pause();
    DebugOutput debug;
    music.resume();
    EXPECT_EQ(debug.lines(), std::vector<std::string>{"Error : playMusic : the audio device went away"});
    EXPECT_FALSE(music.isPlaying());
  }
}

}  // namespace
