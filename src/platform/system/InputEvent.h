#pragma once
#include <string>

#include "platform/display/Events.h"

namespace platform {

// What the window, the devices and the operating system report, queued for the next frame.
struct InputEvent {
  enum class Type {
    TOUCH_BEGIN,   // x, y in window pixels, pointer: the finger (or the mouse)
    TOUCH_END,
    POINTER_MOVE,
    KEY_DOWN,      // key (a controller's buttons are keys too), repeat
    KEY_UP,
    TEXT,          // text typed into the focused field
    TEXT_EDIT_KEY, // editing keys for text fields (textKey)
    DEACTIVATE,
    ACTIVATE,
    RESIZE,        // width, height: the new drawable size
    RENDER_RESET,  // the GPU lost its textures
    CONTROLLER_LOST,  // a game controller in use was unplugged
    QUIT,
    REDRAW,        // the window must be drawn again though nothing changed (uncovered, restored)
  };
  // The mouse is one more pointer beside the fingers; a tap of a script or a controller's press uses
  // one of its own, so neither ends another's touch.
  static constexpr display::PointerId MOUSE_POINTER = -1;
  static constexpr display::PointerId SYNTHETIC_POINTER = -2;

  enum class EditKey { NONE, BACKSPACE, DELETE, LEFT, RIGHT, HOME, END, PASTE };

  Type type = Type::QUIT;
  float x = 0;
  float y = 0;
  display::PointerId pointer = 0;
  display::Key key = display::Key::OTHER;
  bool repeat = false;
  std::string text;
  EditKey editKey = EditKey::NONE;
  int width = 0;
  int height = 0;
};

}  // namespace platform
