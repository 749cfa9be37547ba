#include "GameMain/Main.h"

#include "GameData/GameData.h"
#include "Manager/MusicManager.h"
#include "Module/MenuFocus.h"
#include "platform/Platform.h"

Main* Main::instance = nullptr;

Main::Main() { name = "Main"; }

Main::~Main() {
  menuFocus.reset();
  if (instance == this) instance = nullptr;
}

void Main::setUp(display::Stage& stage, display::TexturePtr startImage) {
  instance = this;
  data = &GameData::getInstance();

  Start = std::make_shared<display::Image>(std::move(startImage));
  Start->name = "Start";
  Start->touchable = false;
  addChild(Start);
  placeStart();

  if (data->isAndroid()) {
    // The hardware back and search keys must never close the app or reach the game.
    stage.addKeyHandler(this, [](display::KeyEvent& event) {
      if (event.down && (event.key == display::Key::BACK || event.key == display::Key::SEARCH)) event.consumed = true;
    });
  }

  gameMain = std::make_shared<GameMain>();
  stage.addScene(gameMain);
  // Above every screen and popup, below the text-input overlay.
  menuFocus = std::make_unique<MenuFocus>(stage, *gameMain);
}

void Main::startLoading() {
  if (gameMain) gameMain->beginStart();
}

bool Main::loadingDone() const { return !gameMain || gameMain->texturesReady(); }

void Main::finishLoading() {
  if (!gameMain || !Start->visible) return;
  gameMain->finishStart();
  Start->visible = false;
  // Hidden from now on: the renderer's copy can go; the pixels stay for the odd redraw.
  if (const auto& image = Start->texture()) image->releaseGpu();
}

void Main::placeStart() {
  if (!Start || !Start->texture()) return;
  const display::Rect canvas = data->letterbox().canvas();
  Start->x = canvas.x;
  Start->y = canvas.y;
  Start->setWidth(static_cast<float>(data->appWidth()));
  Start->setHeight(static_cast<float>(data->appHeight()));
}

void Main::applyScale() {
  placeStart();
  if (gameMain) gameMain->applyScale();
}

void Main::pause() {
  MusicManager::getInstance().pause();
  pauseGame = true;
}

void Main::resume() {
  MusicManager::getInstance().resume();
  pauseGame = false;
}

void Main::onDeactivate() {
  pause();
  if (Screen* screen = gameMain ? gameMain->currentScreen() : nullptr) screen->focusLost();
}

void Main::onActivate() {
  Screen* screen = gameMain ? gameMain->currentScreen() : nullptr;
  // A run paused behind its layer waits for the player's press, not for the window.
  if (screen && screen->holdsPauseOnActivate()) return;
  resume();
  if (screen) screen->resumedOnActivate();
}

void Main::onControllerLost() {
  if (Screen* screen = gameMain ? gameMain->currentScreen() : nullptr) screen->controllerLost();
}

const display::DisplayObject* Main::focusedControl() const { return menuFocus ? menuFocus->focusedControl() : nullptr; }
