#pragma once
#include <chrono>
#include <cstdint>

namespace platform {

// Milliseconds since process start. In fixed-step mode (switched on at start-up) it reads zero
// until the frame loop advances it by exactly one frame per frame, so runs replay identically
// whatever the machine's speed.
class Clock {
 public:
  static constexpr double FRAME_MS = 1000.0 / 30.0;

  Clock();
  std::uint64_t millis() const;
  // The same reading with its fraction of a millisecond: a fixed-step frame is exactly FRAME_MS long.
  double exactMillis() const;
  bool isFixedStep() const { return fixedStep; }
  void setFixedStep(bool on);
  void advanceFrame();  // fixed step only
  void setMillis(double ms);  // tests only

  // The rule clock of real-time runs: from the first rule step on, the clock reads what the frame loop
  // has advanced it to (each step's length, plus a stall's leftover), not the wall clock, so the rules
  // see steps of 1000/30 ms. Fixed-step runs keep advancing by advanceFrame.
  void startRuleClock(double ms);
  void advanceRuleClock(double ms);
  // Milliseconds since the process started by the wall clock, whatever the mode.
  double realMillis() const;

 private:
  std::chrono::steady_clock::time_point start;
  bool fixedStep = false;
  double fixedMillis = 0;
  bool ruleDriven = false;
  double ruleMillis = 0;
};

}  // namespace platform
