/*
 * Turns SDL's controller events into the game's input events and owns the handles of the opened
 * controllers. An added event opens a device and files its handle by instance id; button and
 * removal events count only for devices filed that way. The destructor closes what is still open.
 */
#include "platform/input/sdl/SdlGamepads.h"

#include <SDL.h>

#include <string>

#include "platform/system/Log.h"

namespace input {

namespace {
display::Key keyOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return display::Key::PAD_A;
    case SDL_CONTROLLER_BUTTON_B: return display::Key::PAD_B;
    case SDL_CONTROLLER_BUTTON_START: return display::Key::PAD_START;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return display::Key::PAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return display::Key::PAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return display::Key::PAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return display::Key::PAD_RIGHT;
    // Every other button still counts as a press (it resumes a paused run).
    default: return display::Key::PAD_OTHER;
  }
}
}  // namespace

SdlGamepads::SdlGamepads() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    // The game plays on without controllers.
    platform::debugLine(std::string("game controllers unavailable: ") + SDL_GetError());
    return;
  }
  // SDL counts subsystem starts, so the destructor may give one back only if this one succeeded.
  started = true;
}

SdlGamepads::~SdlGamepads() {
  // Handles are closed while the subsystem that owns them is still running.
  for (auto& [id, controller] : open) SDL_GameControllerClose(controller);
  open.clear();
  if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// True means the event was a controller's and is dealt with, even if nothing was added to out.
bool SdlGamepads::translate(const SDL_Event& event, std::vector<platform::InputEvent>& out) {
  using T = platform::InputEvent::Type;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // SDL announces the controllers present at start-up this way too.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (!controller) {
        platform::debugLine(std::string("cannot open game controller: ") + SDL_GetError());
        return true;
      }
      // The added event carries a device index, which shifts as devices come and go. Removal and
      // button events carry the instance id, so that is the key.
      int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      // Opening an open device again returns the same handle with its count raised; the extra
      // close only takes that count back.
      if (open.count(id)) {
        SDL_GameControllerClose(controller);  // the same device announced twice keeps one handle
      } else {
        open[id] = controller;
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto found = open.find(event.cdevice.which);
      // A device that was never opened goes without a CONTROLLER_LOST.
      if (found == open.end()) return true;
      SDL_GameControllerClose(found->second);
      open.erase(found);
      platform::InputEvent lost;
      lost.type = T::CONTROLLER_LOST;
      out.push_back(lost);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (!open.count(event.cbutton.which)) return true;
      platform::InputEvent press;
      press.type = event.type == SDL_CONTROLLERBUTTONDOWN ? T::KEY_DOWN : T::KEY_UP;
      press.key = keyOf(event.cbutton.button);
      out.push_back(press);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace input
