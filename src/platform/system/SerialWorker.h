#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// Runs jobs one after another, in the order they were given, on a thread of its own.
class SerialWorker {
 public:
  // atExit runs on the worker thread as it ends, for what a library keeps per thread.
  explicit SerialWorker(std::function<void()> atExit = {});
  // The job under way is finished; the ones still queued are dropped without running.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void post(std::function<void()> job);

 private:
  void work();

  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  bool stopping = false;
  std::function<void()> onExit;
  std::thread thread;  // last: it starts once the queue exists
};

}  // namespace platform
