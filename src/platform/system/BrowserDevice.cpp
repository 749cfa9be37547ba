#include "platform/system/BrowserDevice.h"

namespace platform {

namespace {

bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The version that follows `marker` up to the next ';' or ')' ("Android 14", "OS 17_2").
std::string versionAfter(std::string_view userAgent, std::string_view marker) {
  const std::size_t at = userAgent.find(marker);
  if (at == std::string_view::npos) return {};
  std::string_view rest = userAgent.substr(at + marker.size());
  const std::size_t end = rest.find_first_of(";) ");
  return std::string(rest.substr(0, end));
}

}  // namespace

BrowserDevice::Kind BrowserDevice::kind() const {
  if (has(userAgent, "Android")) return Kind::ANDROID;
  if (has(userAgent, "iPhone") || has(userAgent, "iPad") || has(userAgent, "iPod")) return Kind::IOS;
  // An iPad's Safari asks for desktop pages: a Mac user agent, but a Mac has no touch screen.
  if (has(userAgent, "Macintosh") && maxTouchPoints > 1) return Kind::IOS;
  if (coarsePointer) return Kind::OTHER_MOBILE;
  return Kind::DESKTOP;
}

std::string BrowserDevice::osVersion() const {
  switch (kind()) {
    case Kind::ANDROID: {
      const std::string version = versionAfter(userAgent, "Android ");
      return version.empty() ? std::string("AND web") : "AND " + version + " web";
    }
    case Kind::IOS: {
      // An iPad that sends a Mac user agent names no iOS version, but its Safari's version follows it.
      const bool macAgent = has(userAgent, "Macintosh");
      std::string version = macAgent ? versionAfter(userAgent, "Version/") : versionAfter(userAgent, " OS ");
      for (char& c : version) {
        if (c == '_') c = '.';
      }
      return version.empty() ? std::string("IOS web") : "IOS " + version + " web";
    }
    case Kind::OTHER_MOBILE:
      return "WEB mobile";
    case Kind::DESKTOP:
      break;
  }
  return "WEB desktop";
}

}  // namespace platform
