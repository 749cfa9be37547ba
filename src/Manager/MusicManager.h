#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/audio/AudioDevice.h"

class GameData;

// Plays one music track at a time; pause keeps the position for resume. The player's music switch is
// read at the moment of playing.
class MusicManager {
 public:
  static constexpr unsigned MUSIC_START = 0;
  static constexpr unsigned MUSIC_STAGE_01 = 1;
  static constexpr unsigned MUSIC_COUNT = 2;
  // The sound asset of each track, a file <name>.ogg in the assets' sounds folder.
  static constexpr std::array<std::string_view, MUSIC_COUNT> MUSIC_ASSETS = {"Music_Start", "Music_Stage_01"};
  static constexpr std::string_view CLIP_EXTENSION = ".ogg";

  // The tracks begin with a lead-in that the loop skips on every repetition.
  static constexpr int START_OFFSET_MS = 150;
  static constexpr int LOOP_REPEATS = 300;
  static constexpr std::string_view ERROR_PREFIX = "Error : playMusic : ";

  // The game's one manager, on the platform's audio device and assets.
  static MusicManager& getInstance();

  // On this device, with the tracks read from soundsDir (tests and tools).
  MusicManager(GameData& data, platform::AudioDevice& device, const std::filesystem::path& soundsDir);
  MusicManager(const MusicManager&) = delete;
  MusicManager& operator=(const MusicManager&) = delete;

  // Does not stop a track that is already playing: callers stop first or play only when none is.
  void playMusic(unsigned musicId, double volume = 1);
  // The saved position goes too, so a later resume starts nothing.
  void stopMusic();
  // Keeps the position in whole milliseconds and stops the track.
  void pause();
  // Continues the track that pause stopped, from where it stopped, when music is on.
  void resume();
  bool isPlaying() const { return playing; }

  // The identifier last asked for, also while music is off.
  const int& currentMusicId = lastMusicId;

 private:
  MusicManager(GameData& data, platform::AudioDevice* device, std::optional<std::filesystem::path> soundsDir);
  platform::AudioDevice* device() const;
  std::filesystem::path trackFile(unsigned musicId) const;
  bool start(platform::AudioDevice& device, int fromMs);

  GameData& data;
  platform::AudioDevice* givenDevice;
  std::optional<std::filesystem::path> givenSoundsDir;
  int lastMusicId = 0;
  bool playing = false;
  // The current track, the clip last made by playMusic, and the device it was made on.
  platform::AudioDevice::Clip music = platform::AudioDevice::NO_CLIP;
  platform::AudioDevice* musicDevice = nullptr;
  int savedPosition = 0;
  double soundTrans = 1;
  platform::AudioDevice::Channel soundChannel = platform::AudioDevice::NO_CHANNEL;
};
