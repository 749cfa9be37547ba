#pragma once
#include <string>

#include "platform/display/Canvas.h"

namespace platform {

// What the game may know of the device: the operating system's version string (beginning "AND" on
// Android and "IOS" on iOS) and the drawable size of the screen or window in pixels.
struct DeviceInfo {
  std::string osVersion = "LNX desktop";
  int screenWidth = display::Canvas::WIDTH;
  int screenHeight = display::Canvas::HEIGHT;
};

}  // namespace platform
