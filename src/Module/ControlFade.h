#pragma once
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"

// On-screen controls that step back while the player uses keys or a gamepad: they fade to a faint
// outline of themselves, so what comes up behind them stays in sight, and are back at once when the
// player touches or clicks them.
class ControlFade {
 public:
  static constexpr float FADED_ALPHA = 0.35f;
  static constexpr float STEP = 0.065f;  // ten frames from full to faded

  explicit ControlFade(std::initializer_list<std::shared_ptr<display::DisplayObject>> controls);

  // Starts the fade (only where faded controls make sense: where keys are the usual way to play).
  void fadeOut();
  // Back to full at once.
  void restore();
  // One frame of the fade under way.
  void step();
  bool isFaded() const { return faded; }

 private:
  std::vector<std::shared_ptr<display::DisplayObject>> controls;
  bool faded = false;
};
