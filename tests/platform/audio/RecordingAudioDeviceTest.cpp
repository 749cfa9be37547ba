/*
 * Drives a recording audio device from a clock set by hand, so positions, play ends and channel
 * reuse are checked to the millisecond without waiting in real time. The fixture writes a
 * one-second tone, loads it at time 1000 and offers a play helper; a test then moves the clock and
 * asks where a channel stands, or reads the log of calls the device kept. The ClipInfo tests at
 * the end leave the device aside and read file headers directly, for the length they give and the
 * bounds they must keep.
 */
#include <gtest/gtest.h>

#include "helpers/GameProcess.h"
#include "platform/audio/ClipInfo.h"
#include "platform/audio/recording/RecordingAudioDevice.h"
#include "platform/audio/ToneClip.h"

using platform::AudioDevice;
using platform::RecordingAudioDevice;
using Kind = RecordingAudioDevice::Call::Kind;

namespace {

struct RecordingDeviceTest : ::testing::Test {
  void SetUp() override {
    clock.setMillis(1000);
    testing_support::writeToneClipMs(dir / "Tone.ogg", 1000);
    std::string error;
    clip = device.loadClip(dir / "Tone.ogg", error);
    // A fatal failure in SetUp keeps the test body from running with a clip that never loaded.
    ASSERT_NE(clip, AudioDevice::NO_CLIP) << error;
  }
  // For plays that must succeed: a refusal is reported but does not end the test. Tests that
  // expect a refusal call device.play themselves.
  AudioDevice::Channel play(int startMs, int loops, double volume = 1) {
    std::string error;
    auto channel = device.play(clip, startMs, loops, volume, error);
    EXPECT_NE(channel, AudioDevice::NO_CHANNEL) << error;
    return channel;
  }

  testing_support::TempDir dir;
  platform::Clock clock;
  // The device is built from the clock, so the clock has to be declared first: members are
  // initialised in this order and destroyed in reverse.
  RecordingAudioDevice device{clock};
  AudioDevice::Clip clip = AudioDevice::NO_CLIP;
};

TEST_F(RecordingDeviceTest, EveryRepetitionRestartsFromTheStartOffsetAndThePlayEndsAfterTheLast) {
  auto channel = play(150, 2);  // three passes of 850 ms each
  // The position is 150 plus the time into the current pass. At 1000 ms the second pass is 150 ms
  // old, which gives 300. At 2550 ms, exactly 3 x 850, the play is over and the position rests at
  // the clip's end, 1000, instead of wrapping to 150.
  struct Case {
    double elapsedMs;
    double position;
    bool playing;
  } cases[] = {
      {0, 150, true},    {849, 999, true},  {850, 150, true},   {1000, 300, true},
      {1700, 150, true}, {2549, 999, true}, {2550, 1000, false}, {9000, 1000, false},
  };
  for (const auto& c : cases) {
    clock.setMillis(1000 + c.elapsedMs);
    EXPECT_EQ(device.position(channel), c.position) << c.elapsedMs;
    EXPECT_EQ(device.isPlaying(channel), c.playing) << c.elapsedMs;
  }
}

TEST_F(RecordingDeviceTest, StopFreezesThePositionAndLeavesOtherPlaysOfTheSameClipAlone) {
  // The first play starts at 1000 and the second at 1100. Stopped at 1300, the second has run 200
  // ms from offset 50 and stays at 250, while the first reaches 50 + 500 = 550 by 1500.
  auto first = play(50, 0);
  clock.setMillis(1100);
  auto second = play(50, 0);
  EXPECT_NE(first, second);
  clock.setMillis(1300);
  device.stop(second);
  clock.setMillis(1500);
  EXPECT_TRUE(device.isPlaying(first));
  EXPECT_FALSE(device.isPlaying(second));
  EXPECT_EQ(device.position(first), 550);
  EXPECT_EQ(device.position(second), 250);
  // Stopping no channel, or a number that was never handed out, must leave the running play
  // untouched.
  device.stop(AudioDevice::NO_CHANNEL);
  device.stop(12345);
  EXPECT_TRUE(device.isPlaying(first));
}

TEST_F(RecordingDeviceTest, LogsEveryCallWithItsClipOffsetLoopsVolumeAndChannel) {
  // SetUp has already loaded a clip through this device; clearing the log makes the play below
  // entry 0.
  device.clearCalls();
  auto channel = play(50, 100, 0.7);
  // Called for its log entry alone. The clock has not moved since the play, so the logged position
  // is the start offset, 50.
  device.position(channel);
  device.stop(channel);
  const auto& calls = device.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, Kind::PLAY);
  EXPECT_EQ(calls[0].clipName, "Tone");
  EXPECT_EQ(calls[0].clip, clip);
  EXPECT_EQ(calls[0].startMs, 50);
  EXPECT_EQ(calls[0].loops, 100);
  EXPECT_DOUBLE_EQ(calls[0].volume, 0.7);
  EXPECT_EQ(calls[0].channel, channel);
  EXPECT_EQ(calls[1].kind, Kind::POSITION);
  EXPECT_EQ(calls[1].positionMs, 50);
  EXPECT_EQ(calls[2].kind, Kind::STOP);
  EXPECT_EQ(calls[2].channel, channel);
}

TEST_F(RecordingDeviceTest, PlaysThatCannotStartSayWhy) {
  std::string error;
  // The clip is 1000 ms long and a start at 1000 is refused, so valid offsets run from 0 to 999.
  // The handle clip + 7 belongs to no loaded clip.
  struct Case {
    AudioDevice::Clip clip;
    int startMs;
    int loops;
    const char* reason;
  } cases[] = {
      {clip, 1000, 0, "outside the clip"},
      {clip, -1, 0, "outside the clip"},
      {clip, 0, -1, "negative loop count"},
      {clip + 7, 0, 0, "no clip"},
  };
  for (const auto& c : cases) {
    // Cleared so that a reason left by the previous case cannot satisfy the search below.
    error.clear();
    EXPECT_EQ(device.play(c.clip, c.startMs, c.loops, 1, error), AudioDevice::NO_CHANNEL);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // Takes every channel. The refused plays above must not have used any up, or one of these would
  // fail.
  for (int i = 0; i < RecordingAudioDevice::MIXING_CHANNELS; ++i) play(0, 0);
  EXPECT_EQ(device.play(clip, 0, 0, 1, error), AudioDevice::NO_CHANNEL);
  EXPECT_EQ(error, "no free channel");
  clock.setMillis(2000);  // every play has ended: the channels are free again
  EXPECT_NE(device.play(clip, 0, 0, 1, error), AudioDevice::NO_CHANNEL);

  device.failPlays("device lost");
  EXPECT_EQ(device.play(clip, 0, 0, 1, error), AudioDevice::NO_CHANNEL);
  EXPECT_EQ(error, "device lost");
  device.failPlays(std::nullopt);
  EXPECT_NE(device.play(clip, 0, 0, 1, error), AudioDevice::NO_CHANNEL);
}

TEST_F(RecordingDeviceTest, FilesThatAreNotSoundDoNotLoad) {
  testing_support::writeFile(dir / "text.ogg", "just some words, no sound at all");
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes: as a plain C string the text would end at the first of
  // them. The file stops right after the fmt tag, before any format data.
  testing_support::writeFile(dir / "cut.wav", "RIFF\x10\0\0\0WAVEfmt "s);
  testing_support::writeFile(dir / "fake.ogg", "OggS"s + std::string(60, '\0'));
  for (const char* name : {"missing.ogg", "text.ogg", "cut.wav", "fake.ogg"}) {
    std::string error;
    EXPECT_EQ(device.loadClip(dir / name, error), AudioDevice::NO_CLIP) << name;
    EXPECT_FALSE(error.empty()) << name;
    // A failed load is logged too, with the same error the caller received.
    EXPECT_EQ(device.calls().back().kind, Kind::LOAD);
    EXPECT_EQ(device.calls().back().error, error);
  }
}

TEST(ClipInfo, WavLengthComesFromItsDataChunk) {
  testing_support::TempDir dir;
  // The length is 1000 x frames / rate, so 2205 frames at 44100 give 50 ms. It is not rounded to
  // whole milliseconds: one frame at 22050 lasts about 0.045 ms.
  struct Case {
    std::uint32_t frames;
    int rate;
    double lengthMs;
  } cases[] = {{44100, 44100, 1000}, {2205, 44100, 50}, {24000, 48000, 500}, {1, 22050, 1000.0 / 22050}};
  for (const auto& c : cases) {
    testing_support::writeToneClip(dir / "clip.wav", c.frames, c.rate);
    std::string error;
    auto info = platform::ClipInfo::read(dir / "clip.wav", error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->frames, c.frames);
    EXPECT_EQ(info->sampleRate, c.rate);
    EXPECT_DOUBLE_EQ(info->lengthMs(), c.lengthMs);
  }
}

}  // namespace

// A sound given with --assets may be hostile: a file too big, or headers that promise hours of samples
// or an absurd rate, is refused with a line that says which bound it passed, before any decoding.
TEST(ClipInfo, SoundsBeyondTheBoundsAreRefusedWithTheirReason) {
  // Each refused file passes one bound only. The long one is a few kilobytes, the fast one lasts
  // under a millisecond, and the big one still declares 4410 frames, a tenth of a second, but is
  // one byte over 16 MiB.
  testing_support::TempDir dir;
  testing_support::writeToneClip(dir / "long.wav", 1200, 1);          // 1200 s at one sample a second
  testing_support::writeToneClip(dir / "fast.wav", 4096, 10'000'000);  // 10 MHz
  testing_support::writeToneClip(dir / "big.wav", 4410, 44100);
  std::filesystem::resize_file(dir / "big.wav", 16 * 1024 * 1024 + 1);  // sparse, cheap
  testing_support::writeToneClip(dir / "fine.wav", 4410, 44100);
  struct Case {
    const char* name;
    const char* reason;  // empty: the clip is fine
  } cases[] = {{"long.wav", "longer than the 600 s"},
               {"fast.wav", "more than the 192000 a sound may have"},
               {"big.wav", "bytes, more than the 16777216 a sound may have"},
               {"fine.wav", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto info = platform::ClipInfo::read(dir / c.name, error);
    if (!*c.reason) {
      EXPECT_TRUE(info) << error;
      continue;
    }
    EXPECT_FALSE(info);
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}
