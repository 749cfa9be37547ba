/*
 * Creates a software controller in SDL, presses its buttons and unplugs it. attach registers the
 * device and opens it, setButton writes to the open handle, and detach closes the handle and then
 * removes the device. SDL reports the changes as ordinary controller events.
 */
#include "platform/input/sdl/VirtualGamepad.h"

#include <SDL.h>

namespace input {

namespace {
int buttonOf(display::Key key) {
  switch (key) {
    case display::Key::PAD_A: return SDL_CONTROLLER_BUTTON_A;
    case display::Key::PAD_B: return SDL_CONTROLLER_BUTTON_B;
    case display::Key::PAD_START: return SDL_CONTROLLER_BUTTON_START;
    case display::Key::PAD_UP: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case display::Key::PAD_DOWN: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case display::Key::PAD_LEFT: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case display::Key::PAD_RIGHT: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    // X stands in for the buttons without a key of their own; SdlGamepads turns it back into
    // PAD_OTHER.
    case display::Key::PAD_OTHER: return SDL_CONTROLLER_BUTTON_X;
    default: return -1;
  }
}
}  // namespace

std::unique_ptr<VirtualGamepad> VirtualGamepad::attach(std::string& error) {
  SDL_VirtualJoystickDesc desc;
  // Fields not set below, the driver callbacks among them, must be zero to count as absent.
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  // With every button and axis named, SDL maps each button index to the controller button it numbers.
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  // One bit per axis: 6 axes give (1 << 6) - 1 = 63, bits 0 to 5.
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "Quib Tavlin virtual controller";
  int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto pad = std::make_unique<VirtualGamepad>(AttachToken{});
  pad->handle = SDL_JoystickOpen(index);
  if (!pad->handle) {
    error = SDL_GetError();
    // Without this the device would stay plugged in with nobody holding a handle to remove it.
    SDL_JoystickDetachVirtual(index);
    return nullptr;
  }
  return pad;
}

VirtualGamepad::~VirtualGamepad() { detach(); }

bool VirtualGamepad::setButton(display::Key button, bool down) {
  int index = buttonOf(button);
  if (index < 0 || !handle) return false;
  return SDL_JoystickSetVirtualButton(handle, index, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

void VirtualGamepad::detach() {
  if (!handle) return;
  // The id has to be read before the close, since the handle is invalid afterwards.
  const SDL_JoystickID id = SDL_JoystickInstanceID(handle);
  SDL_JoystickClose(handle);
  // A null handle makes a second detach do nothing, so the destructor may follow an explicit call.
  handle = nullptr;
  // The device index may have moved while other joysticks came and went: find ours again.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
  }
}

}  // namespace input
