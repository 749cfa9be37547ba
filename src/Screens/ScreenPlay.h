#pragma once
#include <memory>
#include <optional>

#include "GameMain/Screen.h"
#include "Manager/StageManager.h"
#include "Module/ControlFade.h"
#include "Module/HudFlash.h"
#include "Objects/CharObject.h"
#include "Objects/PetObject.h"
#include "Objects/PowerAura.h"
#include "Objects/StageSky.h"
#include "Screens/PauseLayer.h"
#include "Screens/Popup.h"
#include "Screens/PopupBackdrop.h"
#include "Screens/PopupDesktopStart.h"
#include "platform/display/Button.h"
#include "platform/display/Canvas.h"
#include "platform/display/Container.h"
#include "platform/display/Events.h"
#include "platform/display/FrameSprite.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

class AssetsManager;
class GameData;
class GameMain;
class Main;
class MusicManager;
class SoundManager;

// The run screen. It builds the hero, the pet, the scrolling stage and the heads-up display under the
// root, and plays the run with one step per frame: time, pause, game over, gravity, scroll,
// collisions, display, health and counters, animations. Touches on its two buttons, the keys
// Up/Space and Down/Control and a controller's A/up and B/down make the hero jump and slide; Escape,
// P and Start pause the run behind a layer that the next press takes away. At game over the popup
// records the run and offers a new run on the same screen or the way back to the hub.
class ScreenPlay : public Screen {
 public:
  // The heads-up display's layout; the run's own tuning is RunRules'.
  static constexpr float CANVAS_WIDTH = display::Canvas::WIDTH;
  static constexpr float CANVAS_HEIGHT = display::Canvas::HEIGHT;
  static constexpr float BUTTONS_TOP = CANVAS_HEIGHT - 120;
  static constexpr display::Point POWER_BAR_AT{10, 10};
  static constexpr display::Point HP_BG_AT{10, 46};
  static constexpr display::Point HP_FILL_AT{41, 56};
  static constexpr display::Point HP_LIGHT_AT{10, 45};
  static constexpr display::Point HP_HAND_AT{10, 46};
  static constexpr float HP_FILL_WIDTH = 120;
  static constexpr display::Point SCORE_AT{660, 12};
  // The points sit on a dark plate directly under the caption, as wide as it, in large figures.
  static constexpr display::Point SCORE_PLATE_AT{660, 38};
  static constexpr display::Point POINTS_AT{660, 40};
  static constexpr float POINTS_WIDTH = 130;
  static constexpr float POINTS_HEIGHT = 30;
  static constexpr float POINTS_SIZE = 26;
  static constexpr float POINTS_INSET = 10;
  static constexpr double MUSIC_VOLUME = 0.7;
  // Point items worth this much or more have a sound of their own.
  static constexpr double HIGH_POINT_ITEM = 20;

  explicit ScreenPlay(display::Container& root);
  ~ScreenPlay() override;
  ScreenPlay(const ScreenPlay&) = delete;
  ScreenPlay& operator=(const ScreenPlay&) = delete;

  void initGame();
  void jump();
  void startSlide();
  void endSlide();
  void reStart();
  void backToSelect();
  // The player is playing by keys or a gamepad: on the desktop the touch buttons fade back out of the
  // way of the level. The key handlers call it; so may any other input path (a gamepad's).
  void playedByKeyOrPad();

  void popupNames(StateSink& names) const override;
  void trace(StateSink& line) const override;
  std::vector<const display::DisplayObject*> presentedCells() const override;
  const display::DisplayObject* presentedHero() const override;
  void focusLost() override;
  bool holdsPauseOnActivate() const override;
  void resumedOnActivate() override;
  void controllerLost() override;
  display::Container* focusScope() override;
  bool keepsDisplayAwake() const override;

  // The run is shown paused, behind the pause layer.
  bool isPauseShown() const { return pauseLayer->parent() != nullptr; }

  // What the built-in player and the tests look at.
  const CharObject& getChar() const { return *hero; }
  const PetObject& getPet() const { return *pet; }
  const StageManager& getStage() const { return *st; }
  // The run's objects themselves, for tools and tests that set up a run of their own.
  StageManager& getStageManager() { return *st; }
  CharObject& getCharObject() { return *hero; }
  PetObject& getPetObject() { return *pet; }
  bool isSlidePressed() const { return btnSlidePressed; }
  // The run has begun (the start notice, when shown, has been continued) and the game is not paused.
  bool isPlaying() const;
  bool isGameOverShown() const { return popup->parent() != nullptr; }
  const PowerAura& getPowerAura() const { return *powerAura; }
  const HudFlash& getCrashFlash() const { return *hpCrashFlash; }

 private:
  void mainLoop();
  void checkElapsed();
  void checkGameOver();
  void calcGravity();
  void calcCollisions();
  void collideGround(const ScrollBlock& cell, display::Point cellAt, bool& landed);
  void collideObstacle(ItemObject& obstacle, display::Point cellAt);
  void collideItems(const ScrollBlock& cell, display::Point cellAt, bool& picked);
  void pickUp(ItemObject& item);
  // The hero's rectangle placed on the stage, or none for an action without one.
  std::optional<BoundRect> heroBody() const;
  void updatePowerBarCalc();
  void updateBarPowerUI();
  void updateChar();
  void updateAnimations();
  // What the player sees of the run's state beyond the rules' own display: aura, flash, faded buttons.
  void updateEffects();

  void buildHud();
  void addMainLoop();
  void removeInputAndLoop();
  void onKeyPressedDown(display::KeyEvent& event);
  void onKeyPressedUp(display::KeyEvent& event);
  void jumpTouch(const display::TouchEvent& event);
  void slideTouch(const display::TouchEvent& event);
  // The run is being played: begun, the hero alive, no popup over it.
  bool isRunUnderWay() const;
  void showPause();
  void goOnFromPause();

  GameMain* gm;
  GameData& gd;
  MusicManager& music;
  SoundManager& sounds;
  AssetsManager& am;
  display::Container& sp;
  Main* main;
  std::shared_ptr<display::Button> btnJump;
  std::shared_ptr<display::Button> btnSlice;
  std::shared_ptr<display::FrameSprite> quibPowerBar;
  std::shared_ptr<display::Image> hpBarHand;
  std::shared_ptr<display::Image> hpBarBg;
  std::shared_ptr<display::Image> hpBarLight;
  std::shared_ptr<display::Image> hpBarBar;
  std::shared_ptr<display::Image> scoreImg;
  std::shared_ptr<display::Image> scorePlate;
  std::shared_ptr<display::TextField> pointsLabel;
  std::shared_ptr<HudFlash> hpCrashFlash;
  std::shared_ptr<PowerAura> powerAura;
  std::shared_ptr<StageSky> stageSky;
  std::unique_ptr<ControlFade> controlFade;
  std::unique_ptr<PopupBackdrop> backdrop;
  std::shared_ptr<Popup> popup;
  std::shared_ptr<PopupDesktopStart> startNotice;
  std::shared_ptr<PauseLayer> pauseLayer;
  bool btnSlidePressed = false;
  std::unique_ptr<CharObject> hero;
  std::shared_ptr<PetObject> pet;
  std::unique_ptr<StageManager> st;
  double timePrevious = 0;
  double timeCurrent = 0;
  double elapsed = 0;

  bool gameStarted = false;
  std::optional<display::HandlerId> mainLoopHandler;
  std::optional<display::HandlerId> keyDownHandler;
  std::optional<display::HandlerId> keyUpHandler;
  std::weak_ptr<display::Stage> keyStage;
};
