// The serial worker of a page, which has no threads: each job runs in a task of its own after the
// current one (the browser's event loop), in the order given, so a frame never runs one inline.
#include <emscripten.h>

#include <set>

#include "platform/system/SerialWorker.h"

namespace platform {

namespace {

// A job's task may come after its worker is gone; it then finds the worker no longer listed here.
std::set<const SerialWorker*>& liveWorkers() {
  static std::set<const SerialWorker*> workers;
  return workers;
}

}  // namespace

SerialWorker::SerialWorker(std::function<void()> atExit) : onExit(std::move(atExit)) { liveWorkers().insert(this); }

SerialWorker::~SerialWorker() {
  stopping = true;
  liveWorkers().erase(this);
  queue.clear();
  if (onExit) onExit();
}

void SerialWorker::post(std::function<void()> job) {
  queue.push_back(std::move(job));
  emscripten_async_call(
      [](void* worker) {
        auto* self = static_cast<SerialWorker*>(worker);
        if (liveWorkers().count(self) != 0) self->work();
      },
      this, 0);
}

// One job per task: the oldest.
void SerialWorker::work() {
  if (stopping || queue.empty()) return;
  std::function<void()> job = std::move(queue.front());
  queue.pop_front();
  job();
}

}  // namespace platform
