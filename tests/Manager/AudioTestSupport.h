/*
 * Gives the audio tests a fixture and a way to read the debug output. AudioTest writes a tone for
 * each sound and music track into a temporary folder and joins a recording device to a hand-moved
 * clock, so that a test can build a manager on them, advance the time and ask which calls were
 * made. DebugOutput captures the standard error stream until lines() or its destructor ends the
 * capture.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameData/GameData.h"
#include "Manager/MusicManager.h"
#include "Manager/SoundManager.h"
#include "helpers/GameProcess.h"
#include "platform/audio/ToneClip.h"
#include "platform/audio/recording/RecordingAudioDevice.h"
#include "platform/storage/CredentialStore.h"

namespace audio_test {

using Call = platform::RecordingAudioDevice::Call;

constexpr int EFFECT_MS = 500;
constexpr int TITLE_MS = 4000;
constexpr int STAGE_MS = 6000;

// Every clip of the game as a short tone in a folder of its own, a store of its own, and the
// recording backend on a clock the test moves by hand.
class AudioTest : public ::testing::Test {
 public:
  AudioTest() {
    std::filesystem::create_directories(sounds);
    for (auto name : SoundManager::SOUND_ASSETS) writeClip(name, EFFECT_MS);
    writeClip(MusicManager::MUSIC_ASSETS[MusicManager::MUSIC_START], TITLE_MS);
    writeClip(MusicManager::MUSIC_ASSETS[MusicManager::MUSIC_STAGE_01], STAGE_MS);
    // A start away from zero keeps a clock reading from passing for an elapsed time.
    clock.setMillis(10000);
  }

  void writeClip(std::string_view name, int ms) {
    testing_support::writeToneClipMs(sounds / (std::string(name) + ".ogg"), ms);
  }

  std::vector<Call> callsOf(Call::Kind kind) const {
    std::vector<Call> found;
    for (const auto& call : device.calls()) {
      if (call.kind == kind) found.push_back(call);
    }
    return found;
  }
  std::vector<Call> plays() const { return callsOf(Call::Kind::PLAY); }

  void advance(double ms) { clock.setMillis(static_cast<double>(clock.millis()) + ms); }

  // Members are built from top to bottom, so dir has to come before the path and the data that use
  // it, and the clock before the device.
  testing_support::TempDir dir;
  std::filesystem::path sounds = dir / "sounds";
  platform::MemoryCredentialStore credentials;
  GameData data{dir.path(), credentials};
  platform::Clock clock;
  platform::RecordingAudioDevice device{clock};
};

// What the debug output received while it lives.
class DebugOutput {
 public:
  DebugOutput() { testing::internal::CaptureStderr(); }
  ~DebugOutput() {
    // GoogleTest allows one capture of the stream at a time, so one that lines() did not end has
    // to end here.
    if (!taken) testing::internal::GetCapturedStderr();
  }
  // Ends the capture, so call it once per object. Text after the last newline is left out: "a\nb"
  // gives only "a".
  std::vector<std::string> lines() {
    taken = true;
    std::string text = testing::internal::GetCapturedStderr();
    std::vector<std::string> found;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      found.push_back(text.substr(at, end - at));
    return found;
  }

 private:
  bool taken = false;
};

}  // namespace audio_test
