/*
 * Jobs pass from tryPost through one mutex-guarded queue to the threads looping in work, or to
 * stop, which calls the leftovers itself with true.
 */
#include "WorkLane.h"

#include <algorithm>

namespace ranking {

WorkLane::WorkLane(std::size_t wantedThreads, std::size_t queueLength)
    : capacity(queueLength), threadCount(std::max<std::size_t>(wantedThreads, 1)) {
  threads.reserve(threadCount);
  for (std::size_t i = 0; i < threadCount; ++i) threads.emplace_back([this] { work(); });
}

WorkLane::~WorkLane() { stop(); }

bool WorkLane::tryPost(Job job) {
  {
    std::lock_guard lock(mutex);
    // Every thread takes one job; what is beyond them is what the queue holds.
    if (stopping || running + queue.size() + 1 > threadCount + capacity) return false;
    queue.push_back(std::move(job));
  }
  ready.notify_one();
  return true;
}

void WorkLane::stop() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex);
    if (stopping && threads.empty()) return;
    stopping = true;
    // Taken out under the lock but called after it, so a dropped job may call tryPost without
    // deadlock and just gets false.
    dropped.swap(queue);
  }
  ready.notify_all();
  for (auto& job : dropped) job(true);
  for (auto& thread : threads) {
    if (thread.joinable()) thread.join();
  }
  threads.clear();
}

void WorkLane::work() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return;
      job = std::move(queue.front());
      queue.pop_front();
      // Counted under the same lock as the pop, so no post sees the job missing from both: with 2
      // threads and capacity 3, a sixth unfinished job is refused.
      ++running;
    }
    job(false);
    std::lock_guard lock(mutex);
    --running;
  }
}

}  // namespace ranking
