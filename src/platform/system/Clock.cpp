#include "platform/system/Clock.h"

#include <cmath>

namespace platform {

Clock::Clock() : start(std::chrono::steady_clock::now()) {}

std::uint64_t Clock::millis() const {
  if (fixedStep) return static_cast<std::uint64_t>(std::floor(fixedMillis));
  if (ruleDriven) return static_cast<std::uint64_t>(std::floor(ruleMillis));
  auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

double Clock::exactMillis() const {
  if (fixedStep) return fixedMillis;
  if (ruleDriven) return ruleMillis;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Clock::setFixedStep(bool on) {
  // Fixed-step time counts frames only, from zero: the wall time start-up took before the switch
  // varies from machine to machine and would otherwise shift every later reading's rounding.
  if (on && !fixedStep) fixedMillis = 0;
  fixedStep = on;
}

void Clock::advanceFrame() {
  if (fixedStep) fixedMillis += FRAME_MS;
}

void Clock::setMillis(double ms) {
  fixedStep = true;
  fixedMillis = ms;
}

}  // namespace platform

namespace platform {

void Clock::startRuleClock(double ms) {
  ruleDriven = true;
  ruleMillis = ms;
}

void Clock::advanceRuleClock(double ms) { ruleMillis += ms; }

double Clock::realMillis() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace platform
