#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/system/Clock.h"

namespace {

// Replays depend on fixed-step readings being the same on a fast and a slow machine, however long
// start-up took before the switch.
TEST(Clock, FixedStepReadsFramesFromZeroWhateverTimePassedBefore) {
  for (int waitMs : {0, 7, 23}) {
    platform::Clock clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    clock.setFixedStep(true);
    EXPECT_EQ(clock.millis(), 0u) << waitMs;
    for (int frame = 0; frame < 3; ++frame) clock.advanceFrame();
    EXPECT_DOUBLE_EQ(clock.exactMillis(), 3 * platform::Clock::FRAME_MS) << waitMs;
    EXPECT_EQ(clock.millis(), 100u) << waitMs;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(clock.millis(), 100u) << "wall time does not leak into fixed-step readings";
  }
}

TEST(Clock, RealTimeAdvancesOnItsOwnAndIgnoresFrameSteps) {
  platform::Clock clock;
  const auto before = clock.millis();
  clock.advanceFrame();
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  const auto after = clock.millis();
  EXPECT_GE(after - before, 15u);
  EXPECT_LT(after - before, 1000u);
}

}  // namespace
