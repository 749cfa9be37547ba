#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ranking {

// A fixed set of threads with a bounded queue in front: work that does not fit is refused at
// once rather than piling up. A job learns whether it runs or is dropped by a stop.
class WorkLane {
 public:
  using Job = std::function<void(bool dropped)>;

  WorkLane(std::size_t threads, std::size_t queueLength);
  ~WorkLane();
  WorkLane(const WorkLane&) = delete;
  WorkLane& operator=(const WorkLane&) = delete;

  // False when every thread is busy and the queue is full, or the lane is stopping.
  bool tryPost(Job job);
  // Jobs still queued run as dropped; jobs running finish; then the threads end. Idempotent.
  void stop();

 private:
  void work();

  const std::size_t capacity;
  std::size_t threadCount = 0;
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Job> queue;
  // Jobs taken by a thread and not yet finished: counted rather than idle threads, so whether a post
  // fits does not depend on how far a just-started or just-finished thread has got.
  std::size_t running = 0;
  bool stopping = false;
  std::vector<std::thread> threads;
};

}  // namespace ranking
