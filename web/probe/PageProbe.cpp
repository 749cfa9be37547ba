// The game's page around a stand-in for the game: a scene scaled to the canvas as the game scales
// it, with the sign-in's two fields over a popup, and the page's host hooks. The web tests drive the
// page and read what the scene holds from window.probe.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <string>

#include "platform/display/Container.h"
#include "platform/display/Letterbox.h"
#include "platform/display/Stage.h"
#include "platform/display/TextInput.h"
#include "platform/system/web/WebHostPage.h"

namespace {

EM_JS(void, probe_report, (const char* email, const char* pass, int emailFocused, int hidden, int shown, int width,
                           int height), {
  window.probe = {email: UTF8ToString(email), pass: UTF8ToString(pass), emailFocused: emailFocused !== 0,
                  hidden: hidden, shown: shown, canvasWidth: width, canvasHeight: height};
});
EM_JS(int, probe_fields_wanted, (), { return window.probeFieldsOff ? 0 : 1; });
EM_JS(void, probe_heard_now, (int count), { window.probeHeardNow = count; });

struct Probe {
  std::shared_ptr<display::Stage> stage = std::make_shared<display::Stage>();
  std::shared_ptr<display::Container> root = std::make_shared<display::Container>();
  std::shared_ptr<display::Container> popup = std::make_shared<display::Container>();
  std::shared_ptr<display::TextInput> email = std::make_shared<display::TextInput>(200, 30, "none", 15);
  std::shared_ptr<display::TextInput> pass = std::make_shared<display::TextInput>(200, 30, "none", 15);
  platform::WebHostPage page;
  int hidden = 0;
  int shown = 0;
  bool fieldsOn = true;
};

Probe& probe() {
  static Probe instance;
  return instance;
}

std::shared_ptr<display::Container> placeAt(display::Container& parent, float x, float y) {
  auto place = std::make_shared<display::Container>();
  place->x = x;
  place->y = y;
  parent.addChild(place);
  return place;
}

void frame() {
  Probe& p = probe();
  // The canvas at the page's size in device pixels, the scene fitted into it as the game fits it.
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
  const double ratio = emscripten_get_device_pixel_ratio();
  const int width = static_cast<int>(cssWidth * ratio), height = static_cast<int>(cssHeight * ratio);
  emscripten_set_canvas_element_size("#canvas", width, height);
  const display::Transform toWindow = display::Letterbox(width, height).toWindow();
  p.root->x = toWindow.tx;
  p.root->y = toWindow.ty;
  p.root->scaleX = toWindow.sx;
  p.root->scaleY = toWindow.sy;
  const bool wanted = probe_fields_wanted() != 0;
  if (wanted != p.fieldsOn) {
    p.fieldsOn = wanted;
    for (const auto& field : {p.email, p.pass}) {
      if (wanted) {
        p.stage->overlay().addChild(field);
      } else {
        field->removeFromParent();
      }
    }
  }
  p.page.follow(*p.stage);
  probe_report(p.email->text().c_str(), p.pass->text().c_str(), p.email->isFocused() ? 1 : 0, p.hidden, p.shown, width,
               height);
}

}  // namespace

int main() {
  Probe& p = probe();
  p.stage->addScene(p.root);
  p.root->addChild(p.popup);
  p.popup->x = 200;
  p.popup->y = 100;
  p.email->name = "txtEmail";
  p.email->purpose = display::TextInput::Purpose::EMAIL;
  p.email->setMaxLength(50);
  p.email->follow(placeAt(*p.popup, 40, 60));
  p.pass->name = "txtPass";
  p.pass->password = true;
  p.pass->follow(placeAt(*p.popup, 40, 110));
  p.stage->overlay().addChild(p.email);
  p.stage->overlay().addChild(p.pass);
  p.page.setForegroundHandler([](bool foreground) {
    ++(foreground ? probe().shown : probe().hidden);
    // Also at once, outside any frame: a hidden page runs none.
    probe_heard_now(foreground ? probe().shown : -probe().hidden);
  });
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
