#include "Manager/MusicManager.h"

MusicManager& MusicManager::getInstance() {
  static MusicManager manager;
  return manager;
}

void MusicManager::playMusic(unsigned musicId, double) {
  currentMusicId = static_cast<int>(musicId);
  playing = true;
}

void MusicManager::stopMusic() { playing = false; }
void MusicManager::pause() { playing = false; }
void MusicManager::resume() {}
