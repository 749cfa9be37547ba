/*
 * Checks how GameData derives platform flags, scale and canvas size from the device, first at
 * construction for a table of screens, then after the window is resized. The device belongs to the
 * shared Platform object, so each test overwrites it and the fixture puts it back.
 */
#include <gtest/gtest.h>

#include "GameData/StoreTestSupport.h"
#include "platform/Platform.h"

namespace {

// The version and the screen size are the input; the flags, scales and canvas size are what
// GameData must answer.
struct Device {
  const char* osVersion;
  int width, height;
  bool android, iOS;
  double scaleX, scaleY;
  int appWidth, appHeight;
};

class DisplayMetricsTest : public store_test::StoreTest {
 protected:
  void TearDown() override { platform::Platform::get().device() = savedDevice; }
  // Initialised when the fixture is built, before the test body changes the device; TearDown
  // depends on this copy.
  platform::DeviceInfo savedDevice = platform::Platform::get().device();
};

TEST_F(DisplayMetricsTest, PlatformAndScalesFollowTheDevice) {
  // For 1920x1080 the ratios are 1920/800 = 2.4 and 1080/480 = 2.25; the smaller wins and the
  // canvas is 1800 wide. At 29x123 the height comes to 17.4 and is expected as 17. The last row's
  // version contains both AND and IOS yet must count as neither.
  const std::vector<Device> devices = {
      // The desktop keeps the canvas's proportions: one scale, the smaller of the two.
      {"LNX desktop", 800, 480, false, false, 1.0, 1.0, 800, 480},
      {"LNX desktop", 1600, 960, false, false, 2.0, 2.0, 1600, 960},
      {"LNX desktop", 1920, 1080, false, false, 2.25, 2.25, 1800, 1080},
      {"LNX desktop", 2560, 1080, false, false, 2.25, 2.25, 1800, 1080},
      {"LNX desktop", 29, 123, false, false, 29 / 800.0, 29 / 800.0, 29, 17},
      // Phones keep the proportions too: a long screen gets bars rather than a widened canvas.
      {"AND 13", 800, 480, true, false, 1.0, 1.0, 800, 480},
      {"AND 13", 2400, 1080, true, false, 2.25, 2.25, 1800, 1080},
      {"IOS 17.2", 2532, 1170, false, true, 2.4375, 2.4375, 1950, 1170},
      {"WIN 10 AND IOS", 1280, 720, false, false, 1.5, 1.5, 1200, 720},
  };
  for (const Device& device : devices) {
    SCOPED_TRACE(std::string(device.osVersion) + " " + std::to_string(device.width) + "x" + std::to_string(device.height));
    // Must come before GameData is built, which is when this row's values have to be in place.
    platform::Platform::get().device() = {device.osVersion, device.width, device.height};
    testing_support::TempDir launchDir;
    GameData data(launchDir.path(), credentials);

    EXPECT_EQ(data.isAndroid(), device.android);
    EXPECT_EQ(data.isIOS(), device.iOS);
    EXPECT_EQ(data.isMobile(), device.android || device.iOS);
    EXPECT_EQ(data.baseWidth(), 800);
    EXPECT_EQ(data.baseHeight(), 480);
    EXPECT_EQ(data.screenWidth(), device.width);
    EXPECT_EQ(data.screenHeight(), device.height);
    EXPECT_DOUBLE_EQ(data.appScaleX(), device.scaleX);
    EXPECT_DOUBLE_EQ(data.appScaleY(), device.scaleY);
    EXPECT_EQ(data.appWidth(), device.appWidth);
    EXPECT_EQ(data.appHeight(), device.appHeight);
  }
}

TEST_F(DisplayMetricsTest, ResizedWindowRescalesTheCanvas) {
  platform::Platform::get().device() = {"LNX desktop", 800, 480};
  GameData data(dir.path(), credentials);

  // The ratios are 1.6 and 1.5, so the canvas is 1200 wide and the 80 pixels left over make two
  // bars of 40.
  data.setScreenSize(1280, 720);
  EXPECT_DOUBLE_EQ(data.appScaleX(), 1.5);
  EXPECT_DOUBLE_EQ(data.appScaleY(), 1.5);
  EXPECT_EQ(data.appWidth(), 1200);
  EXPECT_EQ(data.appHeight(), 720);
  EXPECT_FLOAT_EQ(data.letterbox().canvas().x, 40) << "the canvas is centred between two bars";

  // Each call pairs one bad value with a good one, so the checks below also show that the good
  // half is not applied alone.
  data.setScreenSize(0, 900);
  data.setScreenSize(640, -1);
  EXPECT_EQ(data.screenWidth(), 1280) << "a size that is not positive is ignored";
  EXPECT_EQ(data.screenHeight(), 720);
}

}  // namespace
