#include <gtest/gtest.h>

#include "GameData/StoreTestSupport.h"
#include "platform/Platform.h"

namespace {

struct Device {
  const char* osVersion;
  int width, height;
  bool android, iOS;
  double scaleX, scaleY;
};

class DisplayMetricsTest : public store_test::StoreTest {
 protected:
  void TearDown() override { platform::Platform::get().device() = savedDevice; }
  platform::DeviceInfo savedDevice = platform::Platform::get().device();
};

TEST_F(DisplayMetricsTest, PlatformAndScalesFollowTheDevice) {
  const std::vector<Device> devices = {
      {"LNX desktop", 800, 480, false, false, 1.0, 1.0},
      {"LNX desktop", 1600, 960, false, false, 2.0, 2.0},
      {"LNX desktop", 1920, 1080, false, false, 2.4, 2.25},
      {"LNX desktop", 29, 123, false, false, 29 / 800.0, 123 / 480.0},
      {"AND 13", 800, 480, true, false, 1.0, 1.0},
      {"AND 13", 2400, 1080, true, false, 3.0, 2.25},
      {"IOS 17.2", 2532, 1170, false, true, 3.165, 2.4375},
      {"WIN 10 AND IOS", 1280, 720, false, false, 1.6, 1.5},
  };
  for (const Device& device : devices) {
    SCOPED_TRACE(std::string(device.osVersion) + " " + std::to_string(device.width) + "x" + std::to_string(device.height));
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
    // The stretched canvas covers the screen to the last pixel.
    EXPECT_EQ(data.appWidth(), device.width);
    EXPECT_EQ(data.appHeight(), device.height);
  }
}

TEST_F(DisplayMetricsTest, ResizedWindowRescalesTheCanvas) {
  platform::Platform::get().device() = {"LNX desktop", 800, 480};
  GameData data(dir.path(), credentials);

  data.setScreenSize(1280, 720);
  EXPECT_DOUBLE_EQ(data.appScaleX(), 1.6);
  EXPECT_DOUBLE_EQ(data.appScaleY(), 1.5);
  EXPECT_EQ(data.appWidth(), 1280);
  EXPECT_EQ(data.appHeight(), 720);

  data.setScreenSize(0, 900);
  data.setScreenSize(640, -1);
  EXPECT_EQ(data.screenWidth(), 1280) << "a size that is not positive is ignored";
  EXPECT_EQ(data.screenHeight(), 720);
}

}  // namespace
