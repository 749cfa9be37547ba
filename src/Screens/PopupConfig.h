#pragma once
#include <functional>
#include <memory>

#include "Screens/FadingPopup.h"
#include "platform/display/Button.h"
#include "platform/display/FrameSprite.h"
#include "platform/display/Image.h"

// The settings: four on/off switches for sound effects, music, background and effects. Music follows
// its switch at once; all four flags are saved when the popup is closed.
class PopupConfig : public FadingPopup {
 public:
  static constexpr display::Point CLOSE_AT{588, 14};
  static constexpr display::Point WEB_AT{280, 254};
  static constexpr std::size_t FACE_OFF = 0;
  static constexpr std::size_t FACE_ON = 1;
  static constexpr float TOGGLE_X = 494;
  static constexpr float SOUNDS_Y = 124;
  static constexpr float MUSIC_Y = 196;
  static constexpr float BG_Y = 319;
  static constexpr float EFFECTS_Y = 387;

  explicit PopupConfig(std::function<void()> closeCallback = {});

  std::string_view popupName() const override { return "PopupConfig"; }
  display::DisplayObject* closeControl() override { return btnClose.get(); }
  void trace(StateSink& out) const override;

  void init();

 protected:
  void outDone() override;

 private:
  std::shared_ptr<display::FrameSprite> makeToggle(const char* controlName, float y, bool on);
  // Flips the switch and its flag; true when it is now on.
  static bool flip(display::FrameSprite& toggle, bool& flag);
  void closeTouch();
  void soundTouch();
  void musicTouch();
  void effectsTouch();
  void bgTouch();
  void dropToggleHandlers();

  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::FrameSprite> btnSounds;
  std::shared_ptr<display::FrameSprite> btnMusic;
  std::shared_ptr<display::FrameSprite> btnBg;
  std::shared_ptr<display::FrameSprite> btnEffects;
  std::shared_ptr<display::Button> btnClose;
  std::shared_ptr<display::Image> btnWeb;
  std::function<void()> closeCallback;
  display::HandlerId closeHandler = 0;
  display::HandlerId soundHandler = 0;
  display::HandlerId musicHandler = 0;
  display::HandlerId bgHandler = 0;
  display::HandlerId effectsHandler = 0;
};
