/*
 * Synchronises text, focus and visibility both ways between overlay fields and numbered platform
 * controls. Each follow() first applies the player's reported changes to the fields, then
 * registers new fields, then compares every field with what its control was last told and sends
 * only the differences. The Mirrored entries hold that last known state, so it must be updated
 * with each call to a control. Fields are held weakly, and a control is destroyed once its field
 * has expired.
 */
#include "platform/display/TextFieldMirror.h"

#include <algorithm>
#include <optional>

namespace display {

namespace {

// A whole number from the front of `text`, taken off it; nothing when none is there.
std::optional<std::size_t> takeNumber(std::string_view& text) {
  // At most nine digits are read, so the value fits an int. A tenth digit stays in the text, where
  // the caller's check for a separator fails on it.
  std::size_t value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<std::size_t>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

bool takeChar(std::string_view& text, char expected) {
  if (text.empty() || text.front() != expected) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

// "E3,5:helloF3;" gives an edit of control 3 to "hello" and then a focus gain for 3. The byte
// count lets the text itself contain ';' or ':'. Entries read before a malformed one are kept.
TextControls::Report TextControls::Report::decode(std::string_view encoded) {
  Report report;
  while (!encoded.empty()) {
    const char kind = encoded.front();
    encoded.remove_prefix(1);
    const std::optional<std::size_t> control = takeNumber(encoded);
    if (!control) break;
    const int number = static_cast<int>(*control);
    if (kind == 'F' || kind == 'B') {
      if (!takeChar(encoded, ';')) break;
      report.focus.push_back({number, kind == 'F'});
    } else if (kind == 'E') {
      if (!takeChar(encoded, ',')) break;
      const std::optional<std::size_t> bytes = takeNumber(encoded);
      if (!bytes || !takeChar(encoded, ':') || *bytes > encoded.size()) break;
      report.edited.push_back({number, std::string(encoded.substr(0, *bytes))});
      encoded.remove_prefix(*bytes);
    } else {
      break;
    }
  }
  return report;
}

TextFieldMirror::TextFieldMirror(std::unique_ptr<TextControls> platformControls) : controls(std::move(platformControls)) {}

TextFieldMirror::~TextFieldMirror() {
  for (const Mirrored& entry : mirrored) controls->destroy(entry.control);
}

TextFieldMirror::Mirrored* TextFieldMirror::find(int control) {
  for (Mirrored& entry : mirrored) {
    if (entry.control == control) return &entry;
  }
  return nullptr;
}

// Changes for a control with no entry, or whose field has expired, are dropped. Recording the
// resulting text and focus in the entry keeps follow() from sending the player's own change back
// to the control.
void TextFieldMirror::takePlayersChanges() {
  TextControls::Report report = controls->takeReport();
  for (const TextControls::Report::Edit& edit : report.edited) {
    Mirrored* entry = find(edit.control);
    auto field = entry ? entry->field.lock() : nullptr;
    if (!field) continue;
    field->setText(edit.text);
    // The field keeps its own rules; what it refused is taken out of the control too.
    entry->text = field->text();
    if (entry->text != edit.text) controls->setText(entry->control, entry->text);
  }
  for (const TextControls::Report::Focus& change : report.focus) {
    Mirrored* entry = find(change.control);
    auto field = entry ? entry->field.lock() : nullptr;
    if (!field) continue;
    if (change.gained) {
      field->focus();
    } else {
      field->blur();
    }
    // Read back from the field, since focus() refuses a field that is not shown.
    entry->focused = field->isFocused();
  }
}

void TextFieldMirror::follow(Stage& stage) {
  takePlayersChanges();
  for (const DisplayObjectPtr& child : stage.overlay().getChildren()) {
    auto field = std::dynamic_pointer_cast<TextInput>(child);
    if (!field) continue;
    // A field that leaves the overlay but still exists keeps its entry, so on its return it gets
    // the same control and no second one.
    const bool known = std::any_of(mirrored.begin(), mirrored.end(),
                                   [&](const Mirrored& entry) { return entry.field.lock() == field; });
    if (known) continue;
    Mirrored entry;
    entry.field = field;
    entry.control = nextControl++;
    mirrored.push_back(std::move(entry));
  }
  for (auto it = mirrored.begin(); it != mirrored.end();) {
    auto field = it->field.lock();
    if (!field) {
      controls->destroy(it->control);
      it = mirrored.erase(it);
      continue;
    }
    field->shownByPlatform = true;
    if (const std::optional<Rect> box = field->shownBox()) {
      const float designHeight = field->localBounds().height;
      // The font is scaled like the box: size 20 in a field 30 high, shown 45 high, gives 30
      // pixels.
      TextControls::Look look{field->name, *box, designHeight > 0 ? field->fontSize() * box->height / designHeight : 0,
                              field->password, field->purpose, field->maxLength()};
      if (!it->shown || look != it->look) controls->show(it->control, look);
      it->look = std::move(look);
      it->shown = true;
    } else if (it->shown) {
      controls->hide(it->control);
      it->shown = false;
    }
    if (field->text() != it->text) {
      it->text = field->text();
      controls->setText(it->control, it->text);
    }
    // A hidden control never counts as focused, whatever the field says. Visibility and text are
    // settled above, before focus is handed over.
    const bool focused = field->isFocused() && it->shown;
    if (focused != it->focused) {
      it->focused = focused;
      controls->setFocus(it->control, focused);
    }
    ++it;
  }
}

}  // namespace display
