#include "Manager/MusicManager.h"

#include <cmath>
#include <string>

#include "GameData/GameData.h"
#include "platform/Platform.h"
#include "platform/system/Log.h"

MusicManager& MusicManager::getInstance() {
  static MusicManager manager(GameData::getInstance(), nullptr, std::nullopt);
  return manager;
}

MusicManager::MusicManager(GameData& gameData, platform::AudioDevice& audio, const std::filesystem::path& dir)
    : MusicManager(gameData, &audio, dir) {}

MusicManager::MusicManager(GameData& gameData, platform::AudioDevice* audio, std::optional<std::filesystem::path> dir)
    : data(gameData), givenDevice(audio), givenSoundsDir(std::move(dir)) {
  // Decoding a track takes over a tenth of a second: asked for now, the device decodes it in the
  // background while the art is rasterised, and each playMusic later finds it ready instead of
  // stalling the run's first frames.
  if (platform::AudioDevice* device = this->device()) {
    for (unsigned id = 0; id < MUSIC_COUNT; ++id) {
      std::string ignored;  // a track that cannot be read is reported when it is asked for
      auto clip = device->loadClip(trackFile(id), ignored);
      if (clip != platform::AudioDevice::NO_CLIP) device->releaseClip(clip);
    }
  }
}

std::filesystem::path MusicManager::trackFile(unsigned musicId) const {
  std::filesystem::path dir = givenSoundsDir ? *givenSoundsDir : platform::Platform::get().assetsDir() / "sounds";
  return dir / (std::string(MUSIC_ASSETS[musicId]) + std::string(CLIP_EXTENSION));
}

platform::AudioDevice* MusicManager::device() const {
  return givenDevice ? givenDevice : platform::Platform::get().audio();
}

void MusicManager::playMusic(unsigned musicId, double volume) {
  lastMusicId = static_cast<int>(musicId);
  if (!data.musicOn) return;
  platform::AudioDevice* audio = device();
  if (!audio) {
    platform::debugLine(std::string(ERROR_PREFIX) + "no audio device");
    return;
  }
  if (musicId >= MUSIC_COUNT) {
    platform::debugLine(std::string(ERROR_PREFIX) + "no music with identifier " + std::to_string(musicId));
    return;
  }
  std::string error;
  auto clip = audio->loadClip(trackFile(musicId), error);
  if (clip == platform::AudioDevice::NO_CLIP) {
    platform::debugLine(std::string(ERROR_PREFIX) + error);
    return;
  }
  if (music != platform::AudioDevice::NO_CLIP && musicDevice == audio) audio->releaseClip(music);
  music = clip;
  musicDevice = audio;
  soundTrans = volume;
  start(*audio, START_OFFSET_MS);
}

bool MusicManager::start(platform::AudioDevice& audio, int fromMs) {
  std::string error;
  auto channel = audio.play(music, fromMs, LOOP_REPEATS, soundTrans, error);
  if (channel == platform::AudioDevice::NO_CHANNEL) {
    platform::debugLine(std::string(ERROR_PREFIX) + error);
    return false;
  }
  soundChannel = channel;
  playing = true;
  return true;
}

void MusicManager::stopMusic() {
  if (platform::AudioDevice* audio = device(); audio && soundChannel != platform::AudioDevice::NO_CHANNEL)
    audio->stop(soundChannel);
  playing = false;
  // A track stopped on purpose must not come back when the window regains focus.
  savedPosition = 0;
}

void MusicManager::pause() {
  if (!playing) return;
  if (platform::AudioDevice* audio = device()) {
    savedPosition = static_cast<int>(std::floor(audio->position(soundChannel)));
    audio->stop(soundChannel);
  }
  playing = false;
}

void MusicManager::resume() {
  if (!data.musicOn || savedPosition <= 0 || playing) return;
  platform::AudioDevice* audio = device();
  // A track made on a device that has since been replaced is gone with it.
  if (!audio || audio != musicDevice || music == platform::AudioDevice::NO_CLIP) return;
  start(*audio, savedPosition);
}
