#include "FetchBatcher.h"

namespace ranking {

std::optional<Board> FetchBatcher::fetch(std::size_t topCount, const std::string& viewerEmail) {
  Waiter self;
  self.fetch.topCount = topCount;
  self.fetch.viewerEmail = viewerEmail;
  {
    std::lock_guard lock(guard);
    if (callsUnderWay < CALLS_AT_ONCE) {
      ++callsUnderWay;
      self.leads = true;
    } else {
      queued.push_back(&self);
    }
  }
  {
    std::unique_lock own(self.guard);
    self.turn.wait(own, [&] { return self.answered || self.leads; });
    if (self.answered) return std::move(self.fetch.answer);
  }
  lead(self);
  return std::move(self.fetch.answer);
}

void FetchBatcher::Waiter::wake(bool handedSlot) {
  // Under the waiter's own lock, so it cannot see the change, return and end before the
  // notification is made.
  std::lock_guard own(guard);
  (handedSlot ? leads : answered) = true;
  turn.notify_one();
}

void FetchBatcher::lead(Waiter& self) {
  std::vector<Waiter*> carried{&self};
  {
    std::lock_guard lock(guard);
    while (!queued.empty() && carried.size() < MOST_PER_CALL) {
      carried.push_back(queued.front());
      queued.pop_front();
    }
  }
  std::vector<Fetch*> batch;
  batch.reserve(carried.size());
  for (Waiter* waiter : carried) batch.push_back(&waiter->fetch);
  try {
    call(batch);
  } catch (...) {
    // A call that broke answered nobody for sure: each fetch goes its own way.
    for (Fetch* fetch : batch) fetch->answer.reset();
  }
  // The slot passes straight to the fetch waiting longest, so no fetch is left queued behind a
  // slot that nobody takes.
  Waiter* next = nullptr;
  {
    std::lock_guard lock(guard);
    if (queued.empty()) {
      --callsUnderWay;
    } else {
      next = queued.front();
      queued.pop_front();
    }
  }
  if (next) next->wake(true);
  for (Waiter* waiter : carried) {
    if (waiter != &self) waiter->wake(false);
  }
}

std::size_t FetchBatcher::waiting() const {
  std::lock_guard lock(guard);
  return queued.size();
}

}  // namespace ranking
