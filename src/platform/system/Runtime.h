#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Canvas.h"
#include "platform/display/RenderQueue.h"
#include "platform/system/InputEvent.h"
#include "platform/video/Renderer.h"

namespace video {
class SdlWindow;
}
namespace input {
class SdlGamepads;
}

namespace platform {

// The process's media libraries and its window (or none, headless): events in, frames out.
class Runtime {
 public:
  struct Options {
    bool headless = false;
    std::string title = "Quib Tavlin";
    // The drawable size to open with (headless: the size frames and screenshots have).
    int width = 800;
    int height = 480;
  };

  // Nothing when a needed library cannot start or no display is available; the reason is in error.
  static std::unique_ptr<Runtime> start(const Options& options, std::string& error);
  Runtime();
  ~Runtime();

  // The folder of the running executable, and the user's data folder for this game (created if needed).
  static std::filesystem::path executableDir();
  static std::filesystem::path userDataDir();

  // Whether the operating system or the window asked the game to quit (a SIGTERM, the close box),
  // without taking the request: for long waits outside the frame loop.
  bool quitPending();
  std::vector<InputEvent> poll();
  video::Renderer& renderer() { return *activeRenderer; }
  bool hasWindow() const { return window != nullptr; }
  void drawableSize(int& width, int& height) const;
  void setHandCursor(bool hand);
  void startTextInput(bool on);
  // Keeps the display from dimming or sleeping (mobile).
  void keepScreenAwake();
  // The display's refresh rate; 0 when unknown or headless.
  int refreshRate() const;
  // On the desktop the screensaver may run except while a run is played; this switches it.
  void inhibitScreenSaver(bool inhibit);
  bool screenSaverInhibited() const;

  // Writes the given frame as a PNG: a window reads back what it just drew; headless, the frame is
  // drawn once through a software renderer. An empty result means success, else the reason.
  std::string screenshot(const display::RenderQueue& frame, std::uint32_t clearRgb, const std::filesystem::path& file);

 private:
  std::unique_ptr<input::SdlGamepads> gamepads;
  std::unique_ptr<video::SdlWindow> window;
  std::unique_ptr<video::Renderer> headlessRenderer;
  video::Renderer* activeRenderer = nullptr;
  int headlessWidth = display::Canvas::WIDTH;
  int headlessHeight = display::Canvas::HEIGHT;
};

}  // namespace platform
