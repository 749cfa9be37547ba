#pragma once
#include <cstdint>
#include <functional>

#include "automation/InputScript.h"
#include "platform/display/Events.h"
#include "platform/system/InputEvent.h"

namespace display {
class Stage;
class TextEntry;
}  // namespace display

namespace automation {

// Plays an input script (--input): each frame's events go the way the device's own would, except for
// what only a script can say (a tap on an object by name, typed text without a keyboard).
class ScriptReplayer {
 public:
  // How the application takes input: a device event, a touch at a stage point by a pointer, and the
  // step that settles the screens after each delivery.
  struct Input {
    std::function<void(const platform::InputEvent&)> deliver;
    std::function<void(display::TouchPhase, float, float, display::PointerId)> touch;
    std::function<void()> settle;
  };

  ScriptReplayer(InputScript script, display::Stage& stage, display::TextEntry& textEntry, Input input);

  // Delivers the events of the frame about to run.
  void play(std::uint64_t frame);

 private:
  void deliver(const ScriptEvent& event);

  InputScript script;
  display::Stage& stage;
  display::TextEntry& textEntry;
  Input input;
};

}  // namespace automation
