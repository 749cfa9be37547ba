#pragma once
#include <memory>
#include <string>

#include "platform/display/Events.h"

struct _SDL_Joystick;

namespace input {

// A controller that exists only in software, through SDL's virtual joystick driver: it is announced,
// pressed and unplugged like a real one, so the whole controller path can be driven without hardware.
class VirtualGamepad {
 public:
  // Nothing when SDL cannot make one; the reason is in error. SDL's controller subsystem must be on.
  static std::unique_ptr<VirtualGamepad> attach(std::string& error);
  struct AttachToken {};
  explicit VirtualGamepad(AttachToken) {}
  ~VirtualGamepad();
  VirtualGamepad(const VirtualGamepad&) = delete;
  VirtualGamepad& operator=(const VirtualGamepad&) = delete;

  // Holds or lets go of one of the game's controller buttons; false when the button has no place here.
  bool setButton(display::Key button, bool down);
  // Unplugs it; the destructor does the same.
  void detach();

 private:
  _SDL_Joystick* handle = nullptr;
};

}  // namespace input
