/*
 * Turns effect identifiers into playing channels through per-identifier tables of clips, volumes,
 * channels and load failures. Playing and stopping both fetch the device through currentDevice,
 * which refills the clip tables whenever the device differs from the one they were loaded on. A
 * sound that starts leaves its channel for stopSound and its identifier in a list that
 * takeStartedSounds empties.
 */
#include "Manager/SoundManager.h"

#include "GameData/GameData.h"
#include "platform/Platform.h"
#include "platform/system/Log.h"

SoundManager& SoundManager::getInstance() {
  static SoundManager manager(GameData::getInstance(), nullptr, std::nullopt);
  return manager;
}

SoundManager::SoundManager(GameData& gameData, platform::AudioDevice& device, const std::filesystem::path& dir)
    : SoundManager(gameData, &device, dir) {}

SoundManager::SoundManager(GameData& gameData, platform::AudioDevice* device, std::optional<std::filesystem::path> dir)
    : data(gameData),
      givenDevice(device),
      givenSoundsDir(std::move(dir)),
      sound(SOUND_COUNT, platform::AudioDevice::NO_CLIP),
      soundTrans(SOUND_COUNT, 1.0),
      soundChannel(SOUND_COUNT, platform::AudioDevice::NO_CHANNEL),
      loadFailure(SOUND_COUNT) {
  // Loads the clips now if a device exists; otherwise a later playSound does it, at the cost of
  // loading in the middle of play.
  currentDevice();
}

platform::AudioDevice* SoundManager::currentDevice() {
  platform::AudioDevice* device = givenDevice ? givenDevice : platform::Platform::get().audio();
  if (device && device != clipsDevice) loadClips(*device);
  return device;
}

void SoundManager::loadClips(platform::AudioDevice& device) {
  // Noted before any clip loads, so a clip that fails is not tried again until the device changes.
  clipsDevice = &device;
  std::filesystem::path dir = givenSoundsDir ? *givenSoundsDir : platform::Platform::get().assetsDir() / "sounds";
  for (unsigned id = 0; id < SOUND_COUNT; ++id) {
    std::string error;
    sound[id] = device.loadClip(dir / (std::string(SOUND_ASSETS[id]) + std::string(CLIP_EXTENSION)), error);
    // A channel number from the former device means nothing on this one, so stopSound must not
    // find it.
    soundChannel[id] = platform::AudioDevice::NO_CHANNEL;
    loadFailure[id].clear();
    // That one effect stays silent; the rest of the game is not affected.
    if (sound[id] == platform::AudioDevice::NO_CLIP) {
      platform::debugLine("sound " + std::string(SOUND_ASSETS[id]) + " cannot be loaded: " + error);
      loadFailure[id] = std::string(SOUND_ASSETS[id]) + " cannot be loaded: " + error;
    }
  }
}

void SoundManager::playSound(unsigned soundId, double volume, bool loop) {
  if (!data.soundOn) return;
  if (soundId >= SOUND_COUNT) {
    platform::debugLine(std::string(ERROR_PREFIX) + "no sound with identifier " + std::to_string(soundId));
    return;
  }
  // Has to precede the reads of sound and loadFailure below, since it may reload both.
  platform::AudioDevice* device = currentDevice();
  if (!device) {
    platform::debugLine(std::string(ERROR_PREFIX) + "no audio device");
    return;
  }
  soundTrans[soundId] = volume;
  // Asked for again and again, a clip that failed to load says so each time, like any other failure.
  if (sound[soundId] == platform::AudioDevice::NO_CLIP) {
    platform::debugLine(std::string(ERROR_PREFIX) + loadFailure[soundId]);
    return;
  }
  std::string error;
  auto channel = device->play(sound[soundId], START_OFFSET_MS, loop ? LOOPED_REPEATS : 0, volume, error);
  if (channel == platform::AudioDevice::NO_CHANNEL) {
    platform::debugLine(std::string(ERROR_PREFIX) + error);
    return;
  }
  soundChannel[soundId] = channel;
  // Reached only after a successful start, so muted, unknown and failed requests are never listed;
  // a sound started twice is listed twice.
  startedSounds.push_back(soundId);
}

void SoundManager::stopSound(unsigned soundId) {
  if (soundId >= SOUND_COUNT || soundChannel[soundId] == platform::AudioDevice::NO_CHANNEL) return;
  if (platform::AudioDevice* device = currentDevice()) device->stop(soundChannel[soundId]);
}

std::vector<unsigned> SoundManager::takeStartedSounds() {
  std::vector<unsigned> started;
  started.swap(startedSounds);
  return started;
}
