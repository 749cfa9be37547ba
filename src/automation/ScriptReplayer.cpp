#include "automation/ScriptReplayer.h"

#include <string>
#include <utility>

#include "GameData/GameData.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEntry.h"
#include "platform/system/Log.h"

namespace automation {

ScriptReplayer::ScriptReplayer(InputScript playedScript, display::Stage& onStage, display::TextEntry& entry,
                               Input applicationInput)
    : script(std::move(playedScript)), stage(onStage), textEntry(entry), input(std::move(applicationInput)) {}

void ScriptReplayer::play(std::uint64_t frame) {
  for (const auto& event : script.eventsFor(frame)) deliver(event);
}

void ScriptReplayer::deliver(const ScriptEvent& event) {
  using T = ScriptEvent::Type;
  using Device = platform::InputEvent::Type;
  platform::InputEvent device;
  switch (event.type) {
    case T::TAP: {
      auto centre = stage.findNamedCentre(event.name, event.topmost ? display::Stage::TOPMOST : event.index);
      if (!centre) {
        platform::debugLine("input script line " + std::to_string(event.line) + ": no visible object named '" +
                            event.name + "' to tap");
        return;
      }
      // A finger of its own, so a tap never ends a touch that the script holds down.
      input.touch(display::TouchPhase::BEGAN, centre->x, centre->y, platform::InputEvent::SYNTHETIC_POINTER);
      input.settle();
      input.touch(display::TouchPhase::ENDED, centre->x, centre->y, platform::InputEvent::SYNTHETIC_POINTER);
      input.settle();
      return;
    }
    case T::TEXT:
      // The typed text itself stays out of the debug output.
      if (!textEntry.type(event.text)) {
        platform::debugLine("input script line " + std::to_string(event.line) + ": no focused text field for the typed text");
      }
      return;
    case T::KEY_DOWN:
    case T::KEY_UP:
      // Controller buttons are keys of their own and take the same way.
      device.type = event.type == T::KEY_DOWN ? Device::KEY_DOWN : Device::KEY_UP;
      device.key = event.key;
      break;
    case T::TOUCH_BEGIN:
    case T::TOUCH_END: {
      // Scripts speak design units; the stage works in window pixels, through the canvas's transform.
      const display::Point window = GameData::getInstance().letterbox().toWindow().apply({event.x, event.y});
      device.type = event.type == T::TOUCH_BEGIN ? Device::TOUCH_BEGIN : Device::TOUCH_END;
      device.x = window.x;
      device.y = window.y;
      device.pointer = event.finger;
      break;
    }
    case T::DEACTIVATE:
      device.type = Device::DEACTIVATE;
      break;
    case T::ACTIVATE:
      device.type = Device::ACTIVATE;
      break;
    case T::QUIT:
      device.type = Device::QUIT;
      break;
  }
  input.deliver(device);
}

}  // namespace automation
