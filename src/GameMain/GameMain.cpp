#include "GameMain/GameMain.h"

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"
#include "Manager/MusicManager.h"
#include "Manager/SoundManager.h"
#include "Screens/ScreenPlay.h"
#include "Screens/ScreenSelect.h"

GameMain::GameMain() {
  name = "GameMain";
  instance = this;
  registerScreen(SCREEN_SELECT_CHARACTER, [](GameMain& root) { return std::make_unique<ScreenSelect>(root); });
  registerScreen(SCREEN_PLAY_GAME, [](GameMain& root) { return std::make_unique<ScreenPlay>(root); });
}

GameMain::~GameMain() {
  if (instance == this) instance = nullptr;
}

void GameMain::start() {
  beginStart();
  finishStart();
}

void GameMain::beginStart() {
  // The title music starts before any texture is built, so it plays over the start image.
  MusicManager::getInstance().playMusic(MusicManager::MUSIC_START);
  SoundManager::getInstance();
  AssetsManager::getInstance().startLoading(
      {AssetsManager::LOAD_STAGE_SELECT, AssetsManager::LOAD_STAGE_GAME, AssetsManager::LOAD_CHAR_QUIB,
       AssetsManager::LOAD_CHAR_VELMA, AssetsManager::LOAD_CHAR_ROBO, AssetsManager::LOAD_CHAR_GIMLI,
       AssetsManager::LOAD_PET_SABER});
}

bool GameMain::texturesReady() const { return AssetsManager::getInstance().loadingDone(); }

void GameMain::finishStart() {
  // Every texture is built before the first screen. Art that cannot be built ends the start-up (the
  // caller reports it), so no screen is ever made over missing textures.
  AssetsManager& assets = AssetsManager::getInstance();
  assets.finishLoading();
  if (assets.loadError()) return;
  applyScale();
  changeScreen();
}

void GameMain::applyScale() {
  GameData& data = GameData::getInstance();
  const display::Transform canvas = data.letterbox().toWindow();
  x = canvas.tx;
  y = canvas.ty;
  scaleX = canvas.sx;
  scaleY = canvas.sy;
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
