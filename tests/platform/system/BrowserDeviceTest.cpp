/*
 * Runs a table of browser descriptions through BrowserDevice and compares the kind, the version
 * text and the mobile flag it derives from each.
 */
#include "platform/system/BrowserDevice.h"

#include <gtest/gtest.h>

namespace {

using platform::BrowserDevice;
using Kind = BrowserDevice::Kind;

TEST(BrowserDevice, TheDeviceIsToldFromTheUserAgentTouchAndPointer) {
  struct Case {
    const char* label;
    BrowserDevice device;
    Kind kind;
    const char* osVersion;
  };
  // The iPad and the Mac send the same user agent, so only 5 and true against 0 and false tell
  // them apart. The iPad's "17.2" matches the Version part, not the 10_15_7 of the system part.
  // The laptop reports 10 touch points yet stays a desktop, because its last value is false.
  const Case cases[] = {
      {"Android phone",
       {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36",
        5, true},
       Kind::ANDROID, "AND 14 web"},
      {"iPhone",
       {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148",
        5, true},
       Kind::IOS, "IOS 17.2 web"},
      {"iPad asking for the desktop page",
       {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Safari",
        5, true},
       Kind::IOS, "IOS 17.2 web"},
      {"a Mac",
       {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Safari",
        0, false},
       Kind::DESKTOP, "WEB desktop"},
      {"a touch-first tablet of another system", {"Mozilla/5.0 (X11; Linux aarch64) Firefox/121.0", 10, true},
       Kind::OTHER_MOBILE, "WEB mobile"},
      {"a laptop with a touch screen but a mouse first", {"Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0", 10, false},
       Kind::DESKTOP, "WEB desktop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.device.kind(), c.kind);
    EXPECT_EQ(c.device.osVersion(), c.osVersion);
    // Any kind other than DESKTOP counts as mobile, including OTHER_MOBILE.
    EXPECT_EQ(c.device.isMobile(), c.kind != Kind::DESKTOP);
  }
}

}  // namespace
