#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "AttemptLimiter.h"

namespace ranking {

// At most MAX_WRONG_ATTEMPTS wrong passwords per account in any WINDOW; checks under way count
// too, so a burst of parallel guesses cannot slip past the limit. Kept in this process only.
class MemoryAttemptLimiter final : public AttemptLimiter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::size_t MAX_WRONG_ATTEMPTS = 10;
  static constexpr std::chrono::seconds WINDOW{60};

  explicit MemoryAttemptLimiter(Clock clock = [] { return std::chrono::steady_clock::now(); });

  bool reserve(const std::string& account) override;
  void settle(const std::string& account, bool passwordWrong) override;

 private:
  struct Budget {
    std::deque<std::chrono::steady_clock::time_point> wrongAttempts;
    std::size_t checksUnderWay = 0;
  };

  void forgetOld(Budget& budget, std::chrono::steady_clock::time_point now) const;

  Clock clock;
  std::mutex mutex;
  std::unordered_map<std::string, Budget> budgets;
};

}  // namespace ranking
