/*
 * Looks up the focused field afresh on each call by scanning the overlay's direct children, so no
 * focus state is kept here that could go stale.
 */
#include "platform/display/TextEntry.h"

namespace display {

TextInput* TextEntry::focusedField() const {
  for (const auto& child : stage.overlay().getChildren()) {
    auto* field = dynamic_cast<TextInput*>(child.get());
    if (field && field->isFocused() && field->isOnStage()) return field;
  }
  return nullptr;
}

void TextEntry::touchBegan(Point stagePoint) {
  DisplayObject* hit = stage.hitTest(stagePoint);
  for (const auto& child : stage.overlay().getChildren()) {
    auto* field = dynamic_cast<TextInput*>(child.get());
    // A null hit matches no field, so a touch on empty space blurs them all.
    if (field && field != hit) field->blur();
  }
}

bool TextEntry::type(std::string_view text) {
  TextInput* field = focusedField();
  if (!field) return false;
  field->insert(text);
  return true;
}

bool TextEntry::edit(TextInput::Edit key) {
  TextInput* field = focusedField();
  if (!field) return false;
  field->edit(key);
  return true;
}

}  // namespace display
