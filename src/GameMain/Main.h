#pragma once
#include <memory>

#include "GameMain/GameMain.h"
#include "platform/display/Container.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"

class GameData;
class MenuFocus;

// The entry object: sets up display and input, follows the app's lifecycle, shows the start image while
// the game root builds its textures.
class Main : public display::Container {
 public:
  Main();
  ~Main() override;

  static Main* instance;
  std::shared_ptr<display::Image> Start;
  bool pauseGame = false;

  // Runs the set-up once the entry object is on the stage: the start image shows. startLoading then
  // starts the music and has the textures built; finishLoading, once loadingDone(), installs them and
  // shows the first screen.
  void setUp(display::Stage& stage, display::TexturePtr startImage);
  void startLoading();
  bool loadingDone() const;
  void finishLoading();
  bool isLoading() const { return Start && Start->visible; }
  // Follows the window: the start image and the game root cover the canvas wherever it is.
  void applyScale();
  void onActivate();
  void onDeactivate();
  void onControllerLost();
  // What deactivation and activation do to the music and the flag, also for a pause on purpose.
  void pause();
  void resume();

  GameMain* root() const { return gameMain.get(); }
  // The control a controller's focus is on while it is shown, for the trace.
  const display::DisplayObject* focusedControl() const;

 private:
  void placeStart();
  GameData* data = nullptr;
  std::shared_ptr<GameMain> gameMain;
  std::unique_ptr<MenuFocus> menuFocus;
};
