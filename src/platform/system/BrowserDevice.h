#pragma once
#include <string>
#include <string_view>

namespace platform {

// What the page tells of the device it runs on, and the operating-system string the game reads from
// it (DeviceInfo::osVersion: "AND..." on Android, "IOS..." on iOS and iPadOS).
struct BrowserDevice {
  std::string userAgent;
  int maxTouchPoints = 0;
  bool coarsePointer = false;  // the primary pointer is a finger

  enum class Kind { ANDROID, IOS, OTHER_MOBILE, DESKTOP };
  Kind kind() const;
  bool isMobile() const { return kind() != Kind::DESKTOP; }
  std::string osVersion() const;
};

}  // namespace platform
