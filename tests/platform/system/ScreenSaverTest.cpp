#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/system/Runtime.h"

namespace {

// SDL would keep the screensaver off for as long as a window is open; the game's window leaves it on
// until a run asks for it to wait.
TEST(ScreenSaver, TheWindowAllowsItAndTheGameInhibitsItOnlyWhenAsked) {
  // The driver that opens a window without a display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  auto runtime = platform::Runtime::start({false, "test"}, error);
  ASSERT_TRUE(runtime) << error;
  ASSERT_TRUE(runtime->hasWindow());
  EXPECT_FALSE(runtime->screenSaverInhibited());
  runtime->inhibitScreenSaver(true);
  EXPECT_TRUE(runtime->screenSaverInhibited());
  runtime->inhibitScreenSaver(true);
  EXPECT_TRUE(runtime->screenSaverInhibited());
  runtime->inhibitScreenSaver(false);
  EXPECT_FALSE(runtime->screenSaverInhibited());
}

}  // namespace
