#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/audio/AudioDevice.h"

class GameData;

// Plays the short effects by sound identifier, each on a channel of its own so that quick repeats
// overlap. Every clip is made once, when the manager is made; the player's sound switch is read at
// the moment of playing.
class SoundManager {
 public:
  static constexpr unsigned SOUND_QUIB_JUMP = 0;
  static constexpr unsigned SOUND_QUIB_SLIDE = 1;
  static constexpr unsigned SOUND_QUIB_CRASHED = 2;
  static constexpr unsigned SOUND_PICK_ENERGY = 3;
  static constexpr unsigned SOUND_ITEM_3 = 4;
  static constexpr unsigned SOUND_ITEM_HP = 5;
  static constexpr unsigned SOUND_ITEM_NP = 6;
  static constexpr unsigned SOUND_SCORRE = 7;
  static constexpr unsigned SOUND_QUIB_DEATH = 8;
  static constexpr unsigned SOUND_BEST_SCORRE = 9;
  static constexpr unsigned SOUND_LIGHTSABER_CUT = 10;
  static constexpr unsigned COUND_MARVIN_JUMP = 11;
  static constexpr unsigned COUND_MARVIN_SLIDE = 12;
  static constexpr unsigned COUND_MARVIN_DEATH = 13;
  static constexpr unsigned COUND_MARVIN_CRASHED = 14;
  static constexpr unsigned SOUND_UI_CLICK = 15;
  static constexpr unsigned SOUND_QUIB_POWER_COMPLETE = 16;
  static constexpr unsigned SOUND_GIMLI_JUMP = 17;
  static constexpr unsigned SOUND_GIMLI_SLIDE = 18;
  static constexpr unsigned SOUND_GIMLI_DEATH = 19;
  static constexpr unsigned SOUND_GIMLI_CRASHED = 20;
  static constexpr unsigned SOUND_COUNT = 21;

  // The sound asset of each identifier, a file <name>.ogg in the assets' sounds folder.
  static constexpr std::array<std::string_view, SOUND_COUNT> SOUND_ASSETS = {
      "SoundJump",          "SoundSlide",         "SoundCrashed",       "SoundPickEnergy",    "SoundItem_3",
      "SoundItemHP",        "SoundItemNP",        "SoundScorre",        "SoundDeath",         "SoundBestScore",
      "SoundLightsaber",    "Sound_Marvin_Jump",  "Sound_Marvin_Slide", "Sound_Marvin_Death", "Sound_Marvin_Crash",
      "SoundClick",         "SoundQuibpowa",      "Sound_Gimli_Jump",   "Sound_Gimli_Slide",  "Sound_Gimli_Death",
      "Sound_Gimli_Crash"};
  static constexpr std::string_view CLIP_EXTENSION = ".ogg";

  // The clips begin with a short lead-in that the effects skip, on every repetition.
  static constexpr int START_OFFSET_MS = 50;
  static constexpr int LOOPED_REPEATS = 100;
  static constexpr std::string_view ERROR_PREFIX = "Error : playSound : ";

  // The game's one manager, on the platform's audio device and assets; made at start-up.
  static SoundManager& getInstance();

  // On this device, with the clips read from soundsDir (tests and tools).
  SoundManager(GameData& data, platform::AudioDevice& device, const std::filesystem::path& soundsDir);
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  void playSound(unsigned soundId, double volume = 1, bool loop = false);
  // Stops the copy started last; an earlier copy still playing plays on.
  void stopSound(unsigned soundId);

  // The identifiers started since the last call, in order (the frame trace reads them every frame).
  std::vector<unsigned> takeStartedSounds();

 private:
  SoundManager(GameData& data, platform::AudioDevice* device, std::optional<std::filesystem::path> soundsDir);
  // The singleton follows the platform's device: until the process entry has chosen one there is
  // none, and the clips are made on the first device that appears.
  platform::AudioDevice* currentDevice();
  void loadClips(platform::AudioDevice& device);

  GameData& data;
  platform::AudioDevice* givenDevice;
  std::optional<std::filesystem::path> givenSoundsDir;
  platform::AudioDevice* clipsDevice = nullptr;
  // By sound identifier: the clip, the volume it was last asked for, the channel it last started on.
  std::vector<platform::AudioDevice::Clip> sound;
  std::vector<double> soundTrans;
  std::vector<platform::AudioDevice::Channel> soundChannel;
  // Why each clip that failed to load failed (empty for a loaded one), repeated whenever it is asked for.
  std::vector<std::string> loadFailure;
  std::vector<unsigned> startedSounds;
};
