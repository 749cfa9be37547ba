// A page that says which device it thinks it runs on; the web tests open it as a phone and as a
// desktop and read the page title.
#include <emscripten.h>

#include <string>

#include "platform/system/web/PageDevice.h"

int main() {
  const platform::BrowserDevice device = platform::readPageDevice();
  const std::string line = "os=" + device.osVersion() + " mobile=" + (device.isMobile() ? "1" : "0");
  EM_ASM({ document.title = UTF8ToString($0); }, line.c_str());
  return 0;
}
