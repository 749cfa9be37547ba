#pragma once
#include <string>

#include "platform/display/Events.h"

namespace platform {

// What the window, the devices and the operating system report, queued for the next frame.
struct InputEvent {
  enum class Type {
    TOUCH_BEGIN,   // x, y in window pixels
    TOUCH_END,
    POINTER_MOVE,
    KEY_DOWN,      // key
    KEY_UP,
    TEXT,          // text typed into the focused field
    TEXT_EDIT_KEY, // editing keys for text fields (textKey)
    DEACTIVATE,
    ACTIVATE,
    RESIZE,        // width, height: the new drawable size
    RENDER_RESET,  // the GPU lost its textures
    QUIT,
    REDRAW,        // the window must be drawn again though nothing changed (uncovered, restored)
  };
  enum class EditKey { NONE, BACKSPACE, DELETE, LEFT, RIGHT, HOME, END, PASTE };

  Type type = Type::QUIT;
  float x = 0;
  float y = 0;
  display::Key key = display::Key::OTHER;
  std::string text;
  EditKey editKey = EditKey::NONE;
  int width = 0;
  int height = 0;
};

}  // namespace platform
