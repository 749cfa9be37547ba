/*
 * Passes each text control call on to the page's Module.quibFields object, with the control's
 * number saying which field is meant. Looks are flattened into numbers and C strings on the way
 * out. News from the page comes back the other way, as one encoded string that takeReport fetches
 * and decodes.
 */
#include "platform/input/web/HtmlTextControls.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// Without the page's half (a page that does not load it) the fields stay the scene's own.
EM_JS(void, quib_fields_show, (int control, const char* name, double x, double y, double width, double height,
                               double font, int password, int purpose, int maxLength), {
  if (!Module.quibFields) return;
  Module.quibFields.show(control, {name: UTF8ToString(name), x: x, y: y, width: width, height: height, font: font,
                                   password: password !== 0, purpose: purpose, maxLength: maxLength});
});
EM_JS(void, quib_fields_hide, (int control), { if (Module.quibFields) Module.quibFields.hide(control); });
EM_JS(void, quib_fields_destroy, (int control), { if (Module.quibFields) Module.quibFields.destroy(control); });
EM_JS(void, quib_fields_set_text, (int control, const char* text), {
  if (Module.quibFields) Module.quibFields.setText(control, UTF8ToString(text));
});
EM_JS(void, quib_fields_set_focus, (int control, int focused), {
  if (Module.quibFields) Module.quibFields.setFocus(control, focused !== 0);
});
// Copies the page's string into the program's own heap, where the caller must free it.
// lengthBytesUTF8 leaves out the closing zero, hence the + 1: "é" is 2 bytes and gets 3. Without
// the page's half the result is a lone zero byte, not null.
EM_JS(char*, quib_fields_take, (), {
  const text = Module.quibFields ? Module.quibFields.take() : "";
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

// These numbers are what the page's script receives, so both sides have to change together.
int purposeCode(display::TextInput::Purpose purpose) {
  switch (purpose) {
    case display::TextInput::Purpose::TEXT: return 0;
    case display::TextInput::Purpose::EMAIL: return 1;
    case display::TextInput::Purpose::NICKNAME: return 2;
  }
  // A value without a case above is sent as plain text.
  return 0;
}

}  // namespace

namespace input {

// The name's pointer need only last for this call, because UTF8ToString copies it into a
// JavaScript string. The flag travels as 0 or 1 and is made a boolean again on the other side.
void HtmlTextControls::show(int control, const Look& look) {
  quib_fields_show(control, look.name.c_str(), look.box.x, look.box.y, look.box.width, look.box.height, look.fontPixels,
                   look.password ? 1 : 0, purposeCode(look.purpose), static_cast<int>(look.maxLength));
}

void HtmlTextControls::hide(int control) { quib_fields_hide(control); }

void HtmlTextControls::destroy(int control) { quib_fields_destroy(control); }

void HtmlTextControls::setText(int control, const std::string& text) { quib_fields_set_text(control, text.c_str()); }

void HtmlTextControls::setFocus(int control, bool focused) { quib_fields_set_focus(control, focused ? 1 : 0); }

display::TextControls::Report HtmlTextControls::takeReport() {
  char* encoded = quib_fields_take();
  Report report = Report::decode(encoded);
  // Pairs with the _malloc in quib_fields_take, and waits until decode has read the buffer.
  std::free(encoded);
  return report;
}

}  // namespace input
