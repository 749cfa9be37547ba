#pragma once
#include <functional>
#include <memory>

#include "Module/PopBadge.h"
#include "Screens/ModalPopup.h"
#include "platform/display/Button.h"
#include "platform/display/Canvas.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"

class AssetsManager;
class GameData;
class SoundManager;

// The game-over popup of the run screen. When a run ends it waits just right of the canvas, slides in,
// counts the run's points up, and about three seconds after the end records the run in the best-score
// table, unlocks the heroes that the run earned and saves everything. One popup serves every game over
// of its run screen; the owner adds it, calls update, and takes it away again.
class Popup : public ModalPopup {
 public:
  static constexpr float CANVAS_WIDTH = display::Canvas::WIDTH;
  static constexpr unsigned SLIDE_AFTER = 40;  // the slide starts on the frame after this one
  static constexpr float SLIDE_STEP = 50;
  static constexpr unsigned SCORE_SOUND_FRAME = 60;
  static constexpr unsigned COUNT_AFTER = 62;
  static constexpr unsigned COUNT_DIVISOR = 25;  // the count climbs by this share of the points a frame
  static constexpr unsigned RECORD_AFTER = 90;
  // A run must beat these, not only reach them.
  static constexpr unsigned GIMLI_POINTS = 20000;
  static constexpr unsigned ROBO_WALLET = 100;

  // On the game-over picture, in the popup's own units.
  static constexpr float SCORE_CENTRE_X = 400;
  static constexpr float SCORE_CENTRE_Y = 165;
  static constexpr float SCORE_BOX_WIDTH = 420;
  static constexpr float SCORE_BOX_HEIGHT = 64;
  static constexpr float SCORE_SIZE = 45;
  static constexpr float BEST_CENTRE_X = 455;
  static constexpr float BEST_CENTRE_Y = 260;
  static constexpr float BEST_BOX_WIDTH = 240;
  static constexpr float BEST_BOX_HEIGHT = 44;
  static constexpr float BEST_SIZE = 30;
  // Stuck on over the best well's top-right corner, beside the best label.
  static constexpr display::Point NEW_BEST_CENTRE{590, 226};
  static constexpr display::Point BACK_AT{226, 320};
  static constexpr display::Point PLAY_AT{374, 320};

  // Either callback may be absent; its button then does nothing.
  Popup(std::function<void()> playCallBack, std::function<void()> backCallback);

  std::string_view popupName() const override { return "Popup"; }
  display::DisplayObject* defaultFocus() override { return btnPlay.get(); }
  void trace(StateSink& out) const override;

  // Starts the show of the run just ended, from its first frame.
  void update();

  unsigned getTimeCount() const { return timeCount; }
  unsigned getCountScorre() const { return countScorre; }
  const std::string& getLabel() const { return currentPointsLabel->text(); }
  // The "NEW BEST!" badge, shown from the record step of a run that beat the best from before it.
  const PopBadge& getNewBestBadge() const { return *newBestBadge; }

 private:
  void animate();
  void record();
  void playTouch();
  void backTouch();

  GameData& gd;
  AssetsManager& am;
  SoundManager& sounds;
  unsigned timeCount = 0;
  unsigned countScorre = 0;
  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::Button> btnPlay;
  std::shared_ptr<display::Button> btnBack;
  std::shared_ptr<display::TextField> currentPointsLabel;
  std::shared_ptr<display::TextField> bestPointsLabel;
  std::shared_ptr<PopBadge> newBestBadge;
  unsigned bestBefore = 0;
  std::function<void()> playCallBack;
  std::function<void()> backCallback;
  display::HandlerId animateHandler = 0;
};
