/*
 * Checks the two clocks that place rule steps, 30 a second, against presented frames.
 * FixedPresentSchedule is driven by frame count alone: each call to next moves one frame on and
 * reports the steps due so far, the fraction alpha of the way to the next step, and the time.
 * RuleStepAccumulator is driven by clock readings instead, so its test feeds it rising times, and
 * each result depends on the calls before it.
 */
#include <gtest/gtest.h>

#include "util/FrameSchedule.h"

namespace {

TEST(FixedPresentSchedule, RuleStepsFallOnMultiplesOfAThirtiethWhateverTheRate) {
  struct Case {
    unsigned hz;
    std::uint64_t framesPerSecond;
  } cases[] = {{30, 30}, {60, 60}, {120, 120}, {144, 144}, {10, 10}, {1000, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    FixedPresentSchedule schedule(c.hz);
    FixedPresentSchedule::Frame frame{};
    std::uint64_t previousSteps = 0;
    // The bound is inclusive: frame 0 stands at time 0, so the frame at exactly 1000 ms is number
    // framesPerSecond. At 10 Hz each frame spans three steps, so the frame at 100 ms reports 4
    // steps and alpha 0.
    for (std::uint64_t presented = 0; presented <= c.framesPerSecond; ++presented) {
      frame = schedule.next();
      EXPECT_GE(frame.alpha, 0);
      EXPECT_LT(frame.alpha, 1);
      EXPECT_GE(frame.stepsBefore, previousSteps) << "steps never go back";
      // The frame stands alpha of a step after its latest step.
      EXPECT_NEAR(frame.presentMs, (frame.stepsBefore - 1 + frame.alpha) * 1000.0 / 30, 1e-6);
      previousSteps = frame.stepsBefore;
    }
    // One second of frames later, exactly 30 more steps have fallen due (the first at 0).
    EXPECT_EQ(frame.stepsBefore, 31u);
    EXPECT_NEAR(frame.presentMs, 1000, 1e-9);
  }
}

TEST(FixedPresentSchedule, AlphaGrowsByTheSameAmountEachFrame) {
  for (unsigned hz : {120u, 144u}) {
    FixedPresentSchedule schedule(hz);
    // A negative value marks that there is no earlier frame yet; real positions begin at 1, as the
    // first step is due at once.
    double previous = -1;
    std::uint64_t previousSteps = 0;
    for (int presented = 0; presented < 500; ++presented) {
      auto frame = schedule.next();
      // Steps and alpha are added because alpha alone falls back to 0 at each new step. At 120 Hz
      // the sum grows by 30 / 120 = 0.25 a frame.
      const double position = static_cast<double>(frame.stepsBefore) + frame.alpha;
      if (previous >= 0) {
        EXPECT_NEAR(position - previous, 30.0 / hz, 1e-9) << hz << " frame " << presented;
      }
      // The subtraction is unsigned, so a step count that went back would wrap to a huge number
      // and fail here too.
      EXPECT_LE(frame.stepsBefore - previousSteps, 1u);
      previous = position;
      previousSteps = frame.stepsBefore;
    }
  }
}

TEST(RuleStepAccumulator, StepsFollowTheClockAndAStallIsCaughtUpBoundedly) {
  const double step = RuleStepAccumulator::STEP_MS;
  RuleStepAccumulator steps(1000);
  auto first = steps.advanceTo(1000);
  EXPECT_EQ(first.steps, 1u) << "the first step is due at once";
  EXPECT_EQ(steps.advanceTo(1000 + step * 0.5).steps, 0u);
  EXPECT_NEAR(steps.alpha(1000 + step * 0.5), 0.5, 1e-9);
  EXPECT_EQ(steps.advanceTo(1000 + step * 1.01).steps, 1u);
  // The step at 1 was taken by the call before, so those at 2 and 3 are due by 3.5.
  EXPECT_EQ(steps.advanceTo(1000 + step * 3.5).steps, 2u) << "two steps fell due";
  EXPECT_DOUBLE_EQ(steps.advanceTo(1000 + step * 3.6).extraMs, 0);

  // A stall of two seconds: at most the catch-up steps run, the rest goes to the last one's elapsed.
  const double late = 1000 + step * 3 + 2000;
  auto stall = steps.advanceTo(late);
  EXPECT_EQ(stall.steps, RuleStepAccumulator::MAX_CATCH_UP);
  // Time accounted for by the steps run plus the extra handed to the last one. The latest step
  // before the stall was number 3, so 2000 ms were waiting.
  const double covered = stall.steps * step + stall.extraMs;
  EXPECT_GT(covered, 2000 - step);
  EXPECT_LE(covered, 2000 + 1e-6) << "the rule clock never runs ahead of the wall clock";
  EXPECT_EQ(steps.advanceTo(late).steps, 0u) << "and afterwards the steps go on at their pace";
  EXPECT_GT(steps.nextStepMs(), late);
  EXPECT_LE(steps.nextStepMs(), late + step);
}

}  // namespace
