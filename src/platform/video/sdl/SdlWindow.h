#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Canvas.h"
#include "platform/system/InputEvent.h"
#include "platform/video/sdl/SdlRenderer.h"

struct SDL_Window;
struct SDL_Cursor;

namespace input {
class SdlGamepads;
}

namespace video {

// The desktop window: opens at 800 x 480, resizable, F11 or Alt+Enter toggle fullscreen. It turns SDL's
// events into the game's input events.
class SdlWindow {
 public:
  static constexpr int DEFAULT_WIDTH = display::Canvas::WIDTH;
  static constexpr int DEFAULT_HEIGHT = display::Canvas::HEIGHT;
  static constexpr int MULTISAMPLES = 2;

  // Nothing when no display can be opened; the reason is in error.
  static std::unique_ptr<SdlWindow> open(const std::string& title, int width, int height, std::string& error);
  struct OpenToken {};
  explicit SdlWindow(OpenToken) {}
  ~SdlWindow();

  SdlRenderer& renderer() { return *sdlRenderer; }
  void drawableSize(int& width, int& height) const;
  void toggleFullscreen();
  // The display's refresh rate in frames per second; 0 when it is not known.
  int refreshRate() const;
  void setHandCursor(bool hand);
  void startTextInput(bool on);

  // Every event since the last call, translated (controllers' events by the given controllers).
  std::vector<platform::InputEvent> poll();
  void setGamepads(input::SdlGamepads* pads) { gamepads = pads; }

 private:
  // In a page whose WebGL context was lost and has come back: the renderer made anew on it. True when
  // it was, and every GPU copy must be made again.
  bool renewRendererAfterContextLoss();
  // Read only in a page; a desktop build keeps the member so both builds share one layout.
  [[maybe_unused]] int contextRestoresSeen = 0;
  SDL_Window* window = nullptr;
  std::unique_ptr<SdlRenderer> sdlRenderer;
  SDL_Cursor* hand = nullptr;
  SDL_Cursor* arrow = nullptr;
  bool handShown = false;
  input::SdlGamepads* gamepads = nullptr;
};

}  // namespace video
