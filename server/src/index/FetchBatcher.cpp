#include "FetchBatcher.h"

namespace ranking {

std::optional<Board> FetchBatcher::fetch(std::size_t topCount, const std::string& viewerEmail) {
  Waiter self;
  self.fetch.topCount = topCount;
  self.fetch.viewerEmail = viewerEmail;
  std::unique_lock lock(guard);
  if (callsUnderWay < CALLS_AT_ONCE) {
    ++callsUnderWay;
    self.leads = true;
  } else {
    queued.push_back(&self);
    self.turn.wait(lock, [&] { return self.answered || self.leads; });
  }
  if (!self.answered) lead(self, lock);
  return std::move(self.fetch.answer);
}

void FetchBatcher::lead(Waiter& self, std::unique_lock<std::mutex>& lock) {
  std::vector<Waiter*> carried{&self};
  while (!queued.empty() && carried.size() < MOST_PER_CALL) {
    carried.push_back(queued.front());
    queued.pop_front();
  }
  std::vector<Fetch*> batch;
  batch.reserve(carried.size());
  for (Waiter* waiter : carried) batch.push_back(&waiter->fetch);
  lock.unlock();
  try {
    call(batch);
  } catch (...) {
    // A call that broke answered nobody for sure: each fetch goes its own way.
    for (Fetch* fetch : batch) fetch->answer.reset();
  }
  lock.lock();
  for (Waiter* waiter : carried) {
    waiter->answered = true;
    if (waiter != &self) waiter->turn.notify_one();
  }
  // The slot passes straight to the fetch waiting longest, so no fetch is left queued behind a
  // slot that nobody takes.
  if (queued.empty()) {
    --callsUnderWay;
  } else {
    Waiter* next = queued.front();
    queued.pop_front();
    next->leads = true;
    next->turn.notify_one();
  }
}

std::size_t FetchBatcher::waiting() const {
  std::lock_guard lock(guard);
  return queued.size();
}

}  // namespace ranking
