#include "GameMain/Main.h"

#include "GameData/GameData.h"
#include "Manager/MusicManager.h"
#include "platform/Platform.h"

Main* Main::instance = nullptr;

Main::Main() { name = "Main"; }

Main::~Main() {
  if (instance == this) instance = nullptr;
}

void Main::setUp(display::Stage& stage, display::TexturePtr startImage) {
  instance = this;
  data = &GameData::getInstance();

  Start = std::make_shared<display::Image>(std::move(startImage));
  Start->name = "Start";
  Start->touchable = false;
  if (Start->texture()) {
    Start->setWidth(static_cast<float>(data->appWidth()));
    Start->setHeight(static_cast<float>(data->appHeight()));
  }
  addChild(Start);

  if (data->isAndroid()) {
    // The hardware back and search keys must never close the app or reach the game.
    stage.addKeyHandler(this, [](display::KeyEvent& event) {
      if (event.down && (event.key == display::Key::BACK || event.key == display::Key::SEARCH)) event.consumed = true;
    });
  }

  gameMain = std::make_shared<GameMain>();
  stage.addScene(gameMain);
  gameMain->start();
  Start->visible = false;
}

void Main::onDeactivate() {
  MusicManager::getInstance().pause();
  pauseGame = true;
}

void Main::onActivate() {
  MusicManager::getInstance().resume();
  pauseGame = false;
}
