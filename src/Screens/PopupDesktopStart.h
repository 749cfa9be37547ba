#pragma once
#include <functional>
#include <memory>

#include "Screens/ModalPopup.h"
#include "platform/display/Button.h"
#include "platform/display/FrameSprite.h"
#include "platform/display/Image.h"

class GameData;
class SoundManager;

// The notice shown before a run while the player has not switched it off: how to jump and slide, a
// "don't show again" box and the button that starts the run.
class PopupDesktopStart : public ModalPopup {
 public:
  static constexpr std::size_t UNTICKED = 0;
  static constexpr std::size_t TICKED = 1;
  static constexpr display::Point CHECK_BOX_AT{118, 370};
  static constexpr display::Point CONTINUE_AT{500, 358};

  // The callback starts the run; it is run once, by the continue button.
  explicit PopupDesktopStart(std::function<void()> callback);

  std::string_view popupName() const override { return "PopupDesktopStart"; }
  display::DisplayObject* defaultFocus() override { return btnContinue.get(); }

  bool isTicked() const { return checkBox->currentFrame() == TICKED; }

 private:
  void continueTouch();
  void checkTouch();

  GameData& gd;
  SoundManager& sounds;
  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::FrameSprite> checkBox;
  std::shared_ptr<display::Button> btnContinue;
  std::function<void()> callback;
  display::HandlerId continueHandler = 0;
  display::HandlerId checkHandler = 0;
};
