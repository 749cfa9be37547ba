#pragma once
#include <functional>

namespace display {
class Stage;
}

namespace platform {

// The page around the game when it runs in a browser: it shows the overlay's text fields with input
// elements of its own, covers the canvas with its start image until the first screen is up, and tells
// the game when it is hidden or shown again.
class HostPage {
 public:
  using ForegroundHandler = std::function<void(bool foreground)>;
  virtual ~HostPage() = default;

  // After every rule step once the first screen is up: the page's own controls follow the scene.
  virtual void follow(display::Stage& stage) = 0;
  // Runs with false when the page is hidden and true when it is shown again. It is called between
  // frames, outside the frame loop: a hidden page runs no frames at all.
  virtual void setForegroundHandler(ForegroundHandler handler) = 0;
};

}  // namespace platform
