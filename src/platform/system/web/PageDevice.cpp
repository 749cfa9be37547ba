/*
 * Asks the page's JavaScript for three facts about the device and gathers them in one struct. Each
 * script function falls back to an empty text or zero where the browser does not offer the value.
 */
#include "platform/system/web/PageDevice.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// The text is copied to the module's heap with one byte more for the closing zero; the caller must
// free it.
EM_JS(char*, quib_page_user_agent, (), {
  const text = (typeof navigator !== "undefined" && navigator.userAgent) || "";
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_JS(int, quib_page_touch_points, (), {
  return (typeof navigator !== "undefined" && navigator.maxTouchPoints) || 0;
});
EM_JS(int, quib_page_coarse_pointer, (), {
  return (typeof matchMedia === "function" && matchMedia("(pointer: coarse)").matches) ? 1 : 0;
});

}  // namespace

namespace platform {

BrowserDevice readPageDevice() {
  BrowserDevice device;
  char* agent = quib_page_user_agent();
  device.userAgent = agent;
  std::free(agent);
  device.maxTouchPoints = quib_page_touch_points();
  device.coarsePointer = quib_page_coarse_pointer() != 0;
  return device;
}

}  // namespace platform
