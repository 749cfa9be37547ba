#include "platform/system/web/WebHostPage.h"

#include <emscripten.h>

#include "platform/input/web/HtmlTextControls.h"

namespace {

// The page's script can only reach the game through a plain function; this is the one page it means.
platform::WebHostPage* livePage = nullptr;

EM_JS(void, quib_page_first_screen, (), {
  if (Module.quibPage && Module.quibPage.firstScreen) Module.quibPage.firstScreen();
});

}  // namespace

// Called by web/page/page.js when the page is hidden (0) or shown again (1).
extern "C" EMSCRIPTEN_KEEPALIVE void quib_page_foreground(int shown) {
  if (livePage) livePage->foregroundChanged(shown != 0);
}

namespace platform {

WebHostPage::WebHostPage() : fields(std::make_unique<input::HtmlTextControls>()) { livePage = this; }

WebHostPage::~WebHostPage() {
  if (livePage == this) livePage = nullptr;
}

WebHostPage* WebHostPage::current() { return livePage; }

void WebHostPage::follow(display::Stage& stage) {
  if (!firstScreenTold) {
    firstScreenTold = true;
    quib_page_first_screen();
  }
  fields.follow(stage);
}

void WebHostPage::setForegroundHandler(ForegroundHandler handler) { foregroundHandler = std::move(handler); }

void WebHostPage::foregroundChanged(bool foreground) {
  if (foregroundHandler) foregroundHandler(foreground);
}

}  // namespace platform
