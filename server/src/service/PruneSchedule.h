#pragma once
#include <atomic>
#include <chrono>

namespace ranking {

// Says when it is time again to sweep expired rows out of a table: at most once an interval,
// however many threads ask.
class PruneSchedule {
 public:
  explicit PruneSchedule(std::chrono::milliseconds givenInterval) : interval(givenInterval) {}

  bool due(std::chrono::system_clock::time_point now) {
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    auto last = lastSweepMs.load();
    if (last != NEVER && nowMs - last < interval.count()) return false;
    return lastSweepMs.compare_exchange_strong(last, nowMs);
  }

 private:
  static constexpr long long NEVER = -1;

  std::chrono::milliseconds interval;
  std::atomic<long long> lastSweepMs{NEVER};
};

}  // namespace ranking
