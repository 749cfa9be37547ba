#pragma once
#include <string_view>

#include "platform/display/Stage.h"
#include "platform/display/TextInput.h"

namespace display {

// The keyboard's way into the text fields of a stage's overlay: typed text and editing keys go to
// the focused field, and a touch that begins anywhere else takes the focus away (so the on-screen
// keyboard can go).
class TextEntry {
 public:
  explicit TextEntry(Stage& onStage) : stage(onStage) {}

  // Call before the touch is dispatched; the field under the point focuses itself.
  void touchBegan(Point stagePoint);
  // False when no field has the focus; the text is then dropped.
  bool type(std::string_view text);
  bool edit(TextInput::Edit key);

  TextInput* focusedField() const;
  // Whether the platform's text input (and on mobile the on-screen keyboard) should be on.
  bool wantsKeyboard() const { return focusedField() != nullptr; }

 private:
  Stage& stage;
};

}  // namespace display
