/*
 * Each account's budget is its recent wrong passwords plus its checks under way, guarded by one
 * mutex; a reserve that returned true needs one settle to give its slot back.
 */
#include "MemoryAttemptLimiter.h"

namespace ranking {

MemoryAttemptLimiter::MemoryAttemptLimiter(Clock clock) : clock(std::move(clock)) {}

bool MemoryAttemptLimiter::reserve(const std::string& account) {
  const auto now = clock();
  std::lock_guard lock(mutex);
  Budget& budget = budgets[account];
  forgetOld(budget, now);
  // Seven remembered failures and three checks under way make 10, so the next try is refused and
  // must not be settled.
  if (budget.wrongAttempts.size() + budget.checksUnderWay >= MAX_WRONG_ATTEMPTS) return false;
  ++budget.checksUnderWay;
  return true;
}

void MemoryAttemptLimiter::settle(const std::string& account, bool passwordWrong) {
  const auto now = clock();
  std::lock_guard lock(mutex);
  const auto found = budgets.find(account);
  if (found == budgets.end()) return;
  Budget& budget = found->second;
  if (budget.checksUnderWay > 0) --budget.checksUnderWay;
  if (passwordWrong) budget.wrongAttempts.push_back(now);
  forgetOld(budget, now);
  // Only accounts with recent wrong passwords stay in memory.
  if (budget.wrongAttempts.empty() && budget.checksUnderWay == 0) budgets.erase(found);
}

void MemoryAttemptLimiter::forgetOld(Budget& budget, std::chrono::steady_clock::time_point now) const {
  // Times are appended at the back, so pruning stops at the first one younger than WINDOW.
  while (!budget.wrongAttempts.empty() && now - budget.wrongAttempts.front() >= WINDOW) {
    budget.wrongAttempts.pop_front();
  }
}

}  // namespace ranking
