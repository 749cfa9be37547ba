#pragma once
#include <map>
#include <vector>

#include "platform/system/InputEvent.h"

union SDL_Event;
struct _SDL_GameController;

namespace input {

// The game controllers plugged in, through SDL's controller database: each one is opened when it
// appears (also those present at start-up) and closed when it goes. Its buttons become the game's
// controller keys; unplugging one reports CONTROLLER_LOST.
class SdlGamepads {
 public:
  SdlGamepads();
  ~SdlGamepads();
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  // Translates a controller's event into the game's; false for events of other kinds.
  bool translate(const SDL_Event& event, std::vector<platform::InputEvent>& out);
  std::size_t openCount() const { return open.size(); }

 private:
  bool started = false;
  std::map<int, _SDL_GameController*> open;  // by joystick instance id
};

}  // namespace input
