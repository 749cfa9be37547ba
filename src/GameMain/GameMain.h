#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "GameMain/Screen.h"
#include "platform/display/Container.h"

// The root of the scene: builds every texture, starts the title music, scales the design canvas to the
// screen and switches between screens.
class GameMain : public display::Container {
 public:
  static inline const std::string SCREEN_START = "start";
  static inline const std::string SCREEN_SELECT_CHARACTER = "select_character";
  static inline const std::string SCREEN_SELECT_STAGE = "select_stage";
  static inline const std::string SCREEN_PLAY_GAME = "play_game";

  GameMain();
  ~GameMain() override;

  // The scene root, or nothing before the scene has created it.
  static GameMain* getInstance() { return instance; }

  // Start-up once the root is on the stage: music, sounds, textures, scale, the first screen.
  void start();
  // The same in two halves around the art: beginStart starts the music and the sounds and has the
  // textures built off the frame thread; once texturesReady(), finishStart installs them and shows
  // the first screen. The frame thread keeps presenting the start image in between.
  void beginStart();
  bool texturesReady() const;
  void finishStart();
  void changeScreen(const std::string& id = SCREEN_SELECT_CHARACTER);
  void clearMemory();

  // Follows the window: the design canvas always fills it.
  void applyScale();

  // Screens replaced during a handler are destroyed here, once the handler has returned.
  void destroyRetiredScreens();

  const std::string& currentScreenId() const { return screenId; }
  Screen* currentScreen() const { return screen.get(); }

  // The screen each id builds; ids without one build nothing and leave the root empty.
  using ScreenFactory = std::function<std::unique_ptr<Screen>(GameMain&)>;
  void registerScreen(const std::string& id, ScreenFactory factory) { screenFactories[id] = std::move(factory); }

 private:
  static inline GameMain* instance = nullptr;
  std::unique_ptr<Screen> screen;
  std::vector<std::unique_ptr<Screen>> retired;
  std::string screenId;
  std::map<std::string, ScreenFactory> screenFactories;
};
