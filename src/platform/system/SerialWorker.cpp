/*
 * A mutex guards the queue and the stop flag, and a condition variable wakes the thread for
 * either. post() adds at the back while work() takes from the front.
 */
#include "platform/system/SerialWorker.h"

namespace platform {

SerialWorker::SerialWorker(std::function<void()> atExit)
    : onExit(std::move(atExit)), thread([this] {
        work();
        if (onExit) onExit();
      }) {}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
  }
  wake.notify_one();
  thread.join();
}

void SerialWorker::post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> hold(lock);
    queue.push_back(std::move(job));
  }
  wake.notify_one();
}

void SerialWorker::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> hold(lock);
      wake.wait(hold, [this] { return stopping || !queue.empty(); });
      if (stopping) return;
      job = std::move(queue.front());
      queue.pop_front();
    }
    // The lock is released by now, so other threads can post while the job runs, and so can the
    // job itself.
    job();
  }
}

}  // namespace platform
