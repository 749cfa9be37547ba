#pragma once
#include <cstdint>

// When the rules step and where a presented frame stands between two steps. The rules step 30 times a
// second whatever the display does; presented frames draw positions blended between the two latest
// steps by `alpha` (0: the previous step, 1: the latest).

// Deterministic runs: a presentation clock advances 1000/N ms per presented frame, and a rule step runs
// each time it reaches the next multiple of 1000/30 ms (the first step at 0). Counting in whole
// presented frames and steps keeps every comparison exact, so no rate drifts a step early or late.
class FixedPresentSchedule {
 public:
  static constexpr std::uint64_t RULE_HZ = 30;

  explicit FixedPresentSchedule(unsigned presentHz) : hz(presentHz > 0 ? presentHz : 1) {}

  struct Frame {
    std::uint64_t stepsBefore;  // rule steps that must have run before this frame is presented
    double presentMs;           // the presentation clock at this frame
    double alpha;
  };
  // The presented frame after the one last returned (the first is frame 0, at 0 ms).
  Frame next();

 private:
  std::uint64_t hz;
  std::uint64_t presented = 0;
};

// Real time: an accumulator over the monotonic clock. Steps that fell due run one after another, at
// most MAX_CATCH_UP of them; the time a longer stall leaves over goes to the last one's elapsed time, so
// the scroll still follows the time that passed.
class RuleStepAccumulator {
 public:
  static constexpr double STEP_MS = 1000.0 / 30.0;
  static constexpr unsigned MAX_CATCH_UP = 5;

  // The first step falls due at startMs.
  explicit RuleStepAccumulator(double startMs) : lastStepMs(startMs - STEP_MS) {}

  struct Due {
    unsigned steps = 0;
    double extraMs = 0;  // added to the last step's elapsed time
  };
  Due advanceTo(double nowMs);
  // Where a frame presented now stands after the latest step, 0 to 1.
  double alpha(double nowMs) const;
  double nextStepMs() const { return lastStepMs + STEP_MS; }

 private:
  double lastStepMs;
};
