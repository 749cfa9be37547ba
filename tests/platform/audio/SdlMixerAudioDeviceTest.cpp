#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "helpers/GameProcess.h"
#include "platform/audio/ClipInfo.h"
#include "platform/audio/ToneClip.h"
#include "platform/audio/sdl/SdlMixerAudioDevice.h"

using platform::AudioDevice;
using platform::SdlMixerAudioDevice;

namespace {

// The mixer thread runs on its own; these wait for what it must eventually do, never for a set time.
bool eventually(const std::function<bool()>& condition) {
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

struct SdlMixerDeviceTest : ::testing::Test {
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    device = SdlMixerAudioDevice::open(error);
    ASSERT_TRUE(device) << error;
  }
  AudioDevice::Clip load(const std::filesystem::path& file) {
    std::string error;
    auto clip = device->loadClip(file, error);
    EXPECT_NE(clip, AudioDevice::NO_CLIP) << error;
    return clip;
  }
  AudioDevice::Channel play(AudioDevice::Clip clip, int startMs, int loops) {
    std::string error;
    auto channel = device->play(clip, startMs, loops, 1, error);
    EXPECT_NE(channel, AudioDevice::NO_CHANNEL) << error;
    return channel;
  }

  testing_support::TempDir dir;
  std::unique_ptr<SdlMixerAudioDevice> device;
};

TEST_F(SdlMixerDeviceTest, PlaysFromTheOffsetItsPositionAdvancesAndStopHoldsIt) {
  testing_support::writeToneClipMs(dir / "Tone.ogg", 2000);
  auto channel = play(load(dir / "Tone.ogg"), 150, 0);
  EXPECT_TRUE(device->isPlaying(channel));
  EXPECT_GE(device->position(channel), 150);
  ASSERT_TRUE(eventually([&] { return device->position(channel) > 250; }));
  device->stop(channel);
  EXPECT_FALSE(device->isPlaying(channel));
  double stoppedAt = device->position(channel);
  EXPECT_LT(stoppedAt, 2000);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(device->position(channel), stoppedAt);

  std::string error;
  EXPECT_EQ(device->loadClip(dir / "missing.ogg", error), AudioDevice::NO_CLIP);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(SdlMixerAudioDevice::open(error), nullptr);
  EXPECT_EQ(error, "the mixer is already open");
}

TEST_F(SdlMixerDeviceTest, TheSameClipTwiceSoundsTwiceAndEachRepetitionRestartsFromTheOffset) {
  testing_support::writeToneClipMs(dir / "Short.ogg", 100);
  auto clip = load(dir / "Short.ogg");
  auto first = play(clip, 50, 3);
  auto second = play(clip, 50, 3);
  ASSERT_NE(first, second);
  EXPECT_TRUE(device->isPlaying(first));
  EXPECT_TRUE(device->isPlaying(second));

  double lowest = 100, previous = 0;
  int wraps = 0;
  ASSERT_TRUE(eventually([&] {
    double at = device->position(first);
    lowest = std::min(lowest, at);
    if (at < previous) ++wraps;
    previous = at;
    return !device->isPlaying(first);
  }));
  EXPECT_GE(lowest, 50);
  EXPECT_GE(wraps, 1);
  EXPECT_EQ(device->position(first), 100);  // played out: the clip's end
  ASSERT_TRUE(eventually([&] { return !device->isPlaying(second); }));
  // Stopping a play that has ended touches nothing that plays now.
  auto third = play(clip, 0, 0);
  device->stop(first);
  EXPECT_TRUE(device->isPlaying(third));
}

// Samples are decoded on a worker: a file whose headers pass but whose samples do not decode loads,
// its first play gets a channel that ends without a sound (one debug line says why), and a play
// asked for once the decode has failed is refused with the reason.
TEST_F(SdlMixerDeviceTest, SamplesThatDoNotDecodeEndTheirPlayWithTheReason) {
  testing_support::writeToneClipMs(dir / "NoChannels.ogg", 200);
  {
    std::fstream patch(dir / "NoChannels.ogg", std::ios::in | std::ios::out | std::ios::binary);
    patch.seekp(22);  // the channel count of the fmt chunk
    patch.put(0).put(0);
  }
  testing::internal::CaptureStderr();
  std::string error;
  auto clip = device->loadClip(dir / "NoChannels.ogg", error);
  ASSERT_NE(clip, AudioDevice::NO_CLIP) << error;
  auto first = device->play(clip, 0, 0, 1, error);
  ASSERT_TRUE(eventually([&] { return !device->isPlaying(first); }));
  error.clear();
  EXPECT_EQ(device->play(clip, 0, 0, 1, error), AudioDevice::NO_CHANNEL);
  EXPECT_NE(error.find("NoChannels.ogg"), std::string::npos) << error;
  std::string said = testing::internal::GetCapturedStderr();
  if (first != AudioDevice::NO_CHANNEL) {
    EXPECT_NE(said.find("NoChannels.ogg cannot play"), std::string::npos) << said;
  }
  // The clips queued after the broken one are not held up by it.
  testing_support::writeToneClipMs(dir / "Tone.ogg", 2000);
  auto tone = play(load(dir / "Tone.ogg"), 0, 0);
  EXPECT_TRUE(device->isPlaying(tone));
  ASSERT_TRUE(eventually([&] { return device->position(tone) > 0; }));
}

// A play asked for while its clip is still decoding holds its place: it counts as playing from its
// start offset, and stopped before the samples come it never sounds.
TEST_F(SdlMixerDeviceTest, APlayStoppedBeforeItsSamplesArriveNeverSounds) {
  testing_support::writeToneClipMs(dir / "Long.ogg", 30000);
  for (int copy = 0; copy < 6; ++copy) {
    auto file = dir / ("Ahead" + std::to_string(copy) + ".ogg");
    std::filesystem::copy_file(dir / "Long.ogg", file);
    load(file);  // queued ahead, so the last one is most likely still waiting when it is played
  }
  auto last = load(dir / "Long.ogg");
  auto channel = play(last, 1000, 0);
  auto kept = play(last, 1000, 0);
  EXPECT_TRUE(device->isPlaying(channel));
  EXPECT_GE(device->position(channel), 1000);
  device->stop(channel);
  const double stoppedAt = device->position(channel);
  EXPECT_GE(stoppedAt, 1000);
  EXPECT_FALSE(device->isPlaying(channel));
  // Once the samples are there the other play sounds, and the stopped one still rests.
  ASSERT_TRUE(eventually([&] { return device->position(kept) > 1000; }));
  EXPECT_TRUE(device->isPlaying(kept));
  EXPECT_FALSE(device->isPlaying(channel));
  EXPECT_EQ(device->position(channel), stoppedAt);
}

// Closing the device while decodes are still queued must neither wait for all of them nor let one
// write into a mixer that is gone.
TEST_F(SdlMixerDeviceTest, ClosesWithDecodesStillQueued) {
  testing_support::writeToneClipMs(dir / "Long.ogg", 20000);
  for (int copy = 0; copy < 8; ++copy) {
    auto file = dir / ("Long" + std::to_string(copy) + ".ogg");
    std::filesystem::copy_file(dir / "Long.ogg", file);
    load(file);
  }
  device.reset();
  std::string error;
  device = SdlMixerAudioDevice::open(error);
  ASSERT_TRUE(device) << error;
  EXPECT_TRUE(device->isPlaying(play(load(dir / "Long.ogg"), 19000, 0)));
}

TEST_F(SdlMixerDeviceTest, TheShippedClipsDecodeToTheLengthTheirHeadersGive) {
  std::filesystem::path sounds = std::filesystem::path(QUIB_SOURCE_DIR) / "assets" / "sounds";
  std::vector<std::filesystem::path> clips;
  for (const auto& entry : std::filesystem::directory_iterator(sounds)) {
    if (entry.path().extension() == ".ogg") clips.push_back(entry.path());
  }
  if (clips.empty()) GTEST_SKIP() << "no clips in " << sounds;
  for (const auto& file : clips) {
    std::string error;
    auto info = platform::ClipInfo::read(file, error);
    ASSERT_TRUE(info) << file << ": " << error;
    auto clip = load(file);
    // Played from just before the end: it plays out, and its end is where the header says.
    auto channel = play(clip, static_cast<int>(info->lengthMs()) - 20, 0);
    ASSERT_TRUE(eventually([&] { return !device->isPlaying(channel); })) << file;
    EXPECT_NEAR(device->position(channel), info->lengthMs(), 1.0) << file;
    EXPECT_EQ(device->play(clip, static_cast<int>(info->lengthMs()) + 1, 0, 1, error), AudioDevice::NO_CHANNEL);
  }
}

}  // namespace

namespace {

// A device that streams clips of a second or more instead of decoding them.
struct StreamingMixerTest : SdlMixerDeviceTest {
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    device = SdlMixerAudioDevice::open(error, 1000);
    ASSERT_TRUE(device) << error;
  }
};

TEST_F(StreamingMixerTest, ALongClipStreamsFromTheOffsetBesideDecodedEffectsAndANewerStreamEndsTheOlder) {
  testing_support::writeToneClipMs(dir / "Track.ogg", 3000);
  testing_support::writeToneClipMs(dir / "Other.ogg", 2000);
  testing_support::writeToneClipMs(dir / "Effect.ogg", 300);
  auto track = play(load(dir / "Track.ogg"), 150, 2);
  EXPECT_TRUE(device->isPlaying(track)) << "a stream plays at once: nothing waits for a decode";
  EXPECT_GE(device->position(track), 150);
  auto effect = play(load(dir / "Effect.ogg"), 0, 0);
  EXPECT_TRUE(device->isPlaying(effect));
  ASSERT_TRUE(eventually([&] { return device->position(track) > 250; }));
  EXPECT_TRUE(device->isPlaying(track)) << "an effect does not end the stream";
  ASSERT_TRUE(eventually([&] { return !device->isPlaying(effect); }));

  device->stop(track);
  EXPECT_FALSE(device->isPlaying(track));
  const double stoppedAt = device->position(track);
  EXPECT_GT(stoppedAt, 250);
  EXPECT_LT(stoppedAt, 3000);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(device->position(track), stoppedAt) << "stop holds the position";

  auto first = play(load(dir / "Track.ogg"), 0, 0);
  auto second = play(load(dir / "Other.ogg"), 0, 0);
  EXPECT_FALSE(device->isPlaying(first)) << "one stream at a time: the newer one takes over";
  EXPECT_TRUE(device->isPlaying(second));

  std::string error;
  EXPECT_EQ(device->play(load(dir / "Track.ogg"), 3000, 0, 1, error), AudioDevice::NO_CHANNEL);
  EXPECT_NE(error.find("outside the clip"), std::string::npos) << error;
  EXPECT_TRUE(device->isPlaying(second)) << "a refused play leaves the stream alone";
}

TEST_F(StreamingMixerTest, AStreamedClipThatPlaysOutStopsAtItsLength) {
  testing_support::writeToneClipMs(dir / "Short.ogg", 1200);
  auto track = play(load(dir / "Short.ogg"), 900, 0);
  ASSERT_TRUE(eventually([&] { return !device->isPlaying(track); }));
  EXPECT_NEAR(device->position(track), 1200, 1);
}

}  // namespace
