/*
 * Declares a small popup that shows one text over a picture and reports its single button to the
 * owner. The same button is the popup's closeControl.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "Screens/ModalPopup.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"

// A message and an OK button. It never removes itself: OK runs the owner's callback, which does.
class PopupMessage : public ModalPopup {
 public:
  // Taken off on both sides, so the text box is 30 narrower than the picture.
  static constexpr float TEXT_INSET_X = 15;
  static constexpr float TEXT_TOP = 30;
  static constexpr float TEXT_HEIGHT = 80;
  static constexpr float TEXT_SIZE = 16;
  // The text box ends at 30 + 80 = 110, which leaves 18 free above the button.
  static constexpr float OK_TOP = 128;

  PopupMessage(std::string message, std::function<void()> callBack);

  std::string_view popupName() const override { return "PopupMessage"; }
  display::DisplayObject* closeControl() override { return btnOk.get(); }
  const std::string& getText() const { return text->text(); }

 private:
  void close();

  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::TextField> text;
  std::shared_ptr<display::Button> btnOk;
  std::function<void()> callBack;
};
