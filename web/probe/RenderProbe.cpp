// A page that draws one picture through the game's SDL window and renderer, and draws it again after
// the web test has taken the WebGL context away and given it back: the picture must come back. It
// reports what it read back from the GPU each time it drew.
#include <emscripten.h>

#include <string>

#include "platform/display/RenderQueue.h"
#include "platform/video/sdl/SdlWindow.h"

namespace {

EM_JS(void, quib_probe_drawn, (int draws, int resets, unsigned left, unsigned right), {
  window.quibRender = { draws, resets, left, right, presses: (window.quibRender || {}).presses || 0 };
  document.title = "drawn " + draws;
});
EM_JS(void, quib_probe_pressed, (), {
  window.quibRender.presses++;
});

struct Probe {
  std::unique_ptr<video::SdlWindow> window;
  // Left half red, right half blue; drawn over the whole canvas.
  display::TexturePtr picture =
      std::make_shared<display::Texture>(2, 1, std::vector<std::uint32_t>{0xffcc2200u, 0xff0044ccu});
  bool redraw = true;
  int draws = 0;
  int resets = 0;
};

void frame(void* argument) {
  Probe& probe = *static_cast<Probe*>(argument);
  for (const auto& event : probe.window->poll()) {
    if (event.type == platform::InputEvent::Type::TOUCH_BEGIN) quib_probe_pressed();
    if (event.type == platform::InputEvent::Type::RENDER_RESET) {
      probe.window->renderer().deviceReset();
      ++probe.resets;
      probe.redraw = true;
    }
  }
  if (!probe.redraw) return;
  int width = 0, height = 0;
  probe.window->drawableSize(width, height);
  display::RenderQueue queue;
  queue.push({probe.picture.get(), {0, 0, 2, 1}, {0, 0, static_cast<float>(width), static_cast<float>(height)}});
  probe.window->renderer().draw(queue, 0x000000);
  std::vector<std::uint32_t> pixels;
  int readWidth = 0, readHeight = 0;
  probe.window->renderer().readPixels(pixels, readWidth, readHeight);
  probe.window->renderer().present();
  ++probe.draws;
  probe.redraw = false;
  const auto at = [&](int x, int y) {
    return pixels.empty() ? 0u : pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(readWidth) + static_cast<std::size_t>(x)];
  };
  quib_probe_drawn(probe.draws, probe.resets, at(readWidth / 4, readHeight / 2), at(readWidth * 3 / 4, readHeight / 2));
}

}  // namespace

int main() {
  static Probe probe;
  std::string error;
  probe.window = video::SdlWindow::open("render probe", 400, 240, error);
  if (!probe.window) {
    EM_ASM({ document.title = "no window: " + UTF8ToString($0); }, error.c_str());
    return 0;
  }
  emscripten_set_main_loop_arg(frame, &probe, 0, 0);
  return 0;
}
