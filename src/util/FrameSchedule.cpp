/*
 * Turns presented frames, or clock readings, into rule steps due and a blend between the latest
 * two.
 */
#include "util/FrameSchedule.h"

#include <cmath>

FixedPresentSchedule::Frame FixedPresentSchedule::next() {
  const std::uint64_t frame = presented++;
  // Step k (from 1) is due once frame * 1000/hz >= (k - 1) * 1000/30, that is frame * 30 >= (k - 1) * hz.
  const std::uint64_t ruleTicks = frame * RULE_HZ;
  // At 60 Hz, frame 3 gives 90 ticks: 2 steps, 30 ticks since the latest, alpha 0.5.
  const std::uint64_t steps = ruleTicks / hz + 1;
  const std::uint64_t sinceLatest = ruleTicks - (steps - 1) * hz;
  return {steps, static_cast<double>(frame) * 1000.0 / static_cast<double>(hz),
          static_cast<double>(sinceLatest) / static_cast<double>(hz)};
}

RuleStepAccumulator::Due RuleStepAccumulator::advanceTo(double nowMs) {
  Due due;
  const double behind = nowMs - lastStepMs;
  // Written negated so that NaN also yields no steps.
  if (!(behind >= STEP_MS)) return due;
  const double whole = std::floor(behind / STEP_MS);
  due.steps = whole > MAX_CATCH_UP ? MAX_CATCH_UP : static_cast<unsigned>(whole);
  due.extraMs = (whole - due.steps) * STEP_MS;
  // Counts dropped steps too: when 8 are due, 5 run and 100 ms becomes extraMs.
  lastStepMs += whole * STEP_MS;
  return due;
}

double RuleStepAccumulator::alpha(double nowMs) const {
  const double fraction = (nowMs - lastStepMs) / STEP_MS;
  return fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
}
