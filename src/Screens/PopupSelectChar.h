#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "Module/CharSelectHolder.h"
#include "Screens/FadingPopup.h"
#include "Screens/PopupMessage.h"
#include "Screens/PopupUpgrade.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"

// The hero picker (typeChar true) or the pet picker: a card per hero or pet. It saves whenever it
// closes, and calls its owner back once it has faded out.
class PopupSelectChar : public FadingPopup {
 public:
  static constexpr float FIRST_CARD_X = 20;
  static constexpr float CARD_Y = 95;
  static constexpr float CARD_OVERLAP = 5;
  static constexpr float CLOSE_X = 734;
  static constexpr float CLOSE_Y = 4;

  explicit PopupSelectChar(bool typeChar = true, std::function<void()> closeCallback = {});

  std::string_view popupName() const override { return "PopupSelectChar"; }
  display::DisplayObject* closeControl() override { return btnClose.get(); }
  void trace(StateSink& out) const override;

  void init();
  void closePopup();
  void upgradePopupCall(unsigned id);
  void closeUpgrade(unsigned id);
  void unlockPopupCall(unsigned id);
  void closePopupText();

  const std::vector<std::shared_ptr<CharSelectHolder>>& cards() const { return charHolder; }

 protected:
  void outDone() override;

 private:
  void closeTouch();

  bool typeChar;
  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::Button> btnClose;
  std::vector<std::shared_ptr<CharSelectHolder>> charHolder;
  // Kept after they are taken away until the next one replaces them, as they are closed from their own
  // handlers.
  std::shared_ptr<PopupUpgrade> upgradePopup;
  std::shared_ptr<PopupMessage> textPopup;
  std::function<void()> closeCallback;
  display::HandlerId closeHandler = 0;
};
