#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"
#include "Manager/SoundManager.h"
#include "helpers/GameProcess.h"
#include "platform/Platform.h"
#include "platform/audio/recording/RecordingAudioDevice.h"
#include "platform/storage/CredentialStore.h"

namespace run_test {

// The run's textures from the committed art. Built once, and again whenever another suite has put
// textures of its own under the same identifiers since.
inline void ensureRunAssets() {
  AssetsManager& am = AssetsManager::getInstance();
  struct Needed {
    unsigned group;
    unsigned vector;
  };
  const std::initializer_list<Needed> needed = {
      {AssetsManager::LOAD_CHAR_QUIB, AssetsManager::SPRITE_QUIB_VET},
      {AssetsManager::LOAD_CHAR_VELMA, AssetsManager::SPRITE_VELMA_VET},
      {AssetsManager::LOAD_CHAR_ROBO, AssetsManager::SPRITE_ROBO_VET},
      {AssetsManager::LOAD_CHAR_GIMLI, AssetsManager::SPRITE_GIMLI_VET},
      {AssetsManager::LOAD_PET_SABER, AssetsManager::PET_LIGHT_SABER_VET},
      {AssetsManager::LOAD_STAGE_GAME, AssetsManager::STAGE_OFFICE},
      {AssetsManager::LOAD_STAGE_SELECT, AssetsManager::UPGRADE_POPUP_VET},
  };
  static std::map<unsigned, display::TextureVectorPtr> built;
  platform::Platform& platform = platform::Platform::get();
  const std::filesystem::path previous = platform.assetsDir();
  platform.setAssetsDir(QUIB_SOURCE_DIR "/assets");
  for (const Needed& entry : needed) {
    if (am.getTextureVector(entry.vector) && am.getTextureVector(entry.vector) == built[entry.vector]) continue;
    am.loadData(entry.group);
    for (const AssetsManager::Entry& member : AssetsManager::catalogue()) {
      if (member.group == entry.group) built[member.id] = am.getTextureVector(member.id);
    }
  }
  platform.setAssetsDir(previous);
  for (const Needed& entry : needed) ASSERT_TRUE(am.getTextureVector(entry.vector)) << "texture vector " << entry.vector;
}

// The game's store singleton, kept in a folder of its own rather than the working directory, for the
// parts that reach it (settings, sounds).
inline GameData& sharedGameData() {
  static testing_support::TempDir dir;
  static bool placed = [] {
    platform::Platform::get().setDataDir(dir.path());
    return true;
  }();
  (void)placed;
  return GameData::getInstance();
}

// The effects the game started since the last call. The first call installs a recording audio device
// on the platform for the rest of the test process (no other suite uses the platform's device) and has
// the sound manager load the committed clips onto it.
inline std::vector<unsigned> takeGameSounds() {
  static platform::Clock clock;
  static bool installed = [] {
    sharedGameData();
    platform::Platform& platform = platform::Platform::get();
    const std::filesystem::path previous = platform.assetsDir();
    platform.setAssetsDir(QUIB_SOURCE_DIR "/assets");
    clock.setMillis(1000);
    platform.setAudio(std::make_unique<platform::RecordingAudioDevice>(clock));
    SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);  // loads the clips now
    platform.setAssetsDir(previous);
    return true;
  }();
  (void)installed;
  sharedGameData().soundOn = true;
  // Whatever played has ended, so the device always has free channels.
  clock.setMillis(static_cast<double>(clock.millis()) + 60000);
  return SoundManager::getInstance().takeStartedSounds();
}

// A store of the test's own, for heroes and pets built from explicit progression.
class OwnStore {
 protected:
  testing_support::TempDir dir;
  platform::MemoryCredentialStore credentials;
  GameData data{dir.path(), credentials};
};

}  // namespace run_test
