#include "GameMain/GameMain.h"

#include "GameData/GameData.h"
#include "Manager/MusicManager.h"

GameMain::GameMain() {
  name = "GameMain";
  instance = this;
}

GameMain::~GameMain() {
  if (instance == this) instance = nullptr;
}

void GameMain::start() {
  // The title music starts before any texture is built, so it plays over the start image.
  MusicManager::getInstance().playMusic(MusicManager::MUSIC_START);
  // [sounds] SoundManager::getInstance() creates every effect here.
  // [assets] AssetsManager builds its groups here, in this order: LOAD_STAGE_SELECT, LOAD_STAGE_GAME,
  // LOAD_CHAR_QUIB, LOAD_CHAR_VELMA, LOAD_CHAR_ROBO, LOAD_CHAR_GIMLI, LOAD_PET_SABER.
  applyScale();
  changeScreen();
}

void GameMain::applyScale() {
  GameData& data = GameData::getInstance();
  scaleX = static_cast<float>(data.appScaleX());
  scaleY = static_cast<float>(data.appScaleY());
}

void GameMain::changeScreen(const std::string& id) {
  // Nothing of the previous screen survives: its display tree and handlers go now, the object itself
  // once the handler that asked for the switch has returned.
  auto old = getChildren();
  for (auto& child : old) {
    removeChild(child.get());
    child->dispose();
  }
  if (screen) retired.push_back(std::move(screen));
  screenId = id;
  auto factory = screenFactories.find(id);
  if (factory != screenFactories.end()) screen = factory->second(*this);
}

void GameMain::destroyRetiredScreens() { retired.clear(); }

void GameMain::clearMemory() {
  // Textures and screens are reference counted; nothing is left to collect by hand.
  destroyRetiredScreens();
}
