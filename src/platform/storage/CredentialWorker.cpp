#include "platform/storage/CredentialWorker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

// Shared with the thread, which may outlive the worker object when a call hangs at the end.
struct CredentialWorker::Shared {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::function<std::function<void()>(CredentialStore&)>> calls;
  std::deque<std::function<void()>> answers;
  std::size_t undelivered = 0;  // asked, answer not yet run on the frame thread
  bool stopping = false;
  bool stopped = false;
  Opener open;
  std::unique_ptr<CredentialStore> owned;
  CredentialStore* store = nullptr;

  void work() {
    for (;;) {
      std::function<std::function<void()>(CredentialStore&)> call;
      {
        std::unique_lock hold(lock);
        changed.wait(hold, [this] { return stopping || !calls.empty(); });
        if (stopping) break;
        call = std::move(calls.front());
        calls.pop_front();
      }
      // Opened with the first call: a game that stops before asking anything never probes.
      if (!store) {
        owned = open ? open() : nullptr;
        if (!owned) owned = std::make_unique<MemoryCredentialStore>();
        store = owned.get();
      }
      std::function<void()> answer = call(*store);
      {
        std::lock_guard hold(lock);
        answers.push_back(std::move(answer));
      }
      changed.notify_all();
    }
    std::lock_guard hold(lock);
    stopped = true;
    changed.notify_all();
  }
};

CredentialWorker::CredentialWorker(Opener open) : shared(std::make_shared<Shared>()) {
  shared->open = std::move(open);
  std::thread([state = shared] { state->work(); }).detach();
}

CredentialWorker::CredentialWorker(CredentialStore& given) : shared(std::make_shared<Shared>()) {
  shared->store = &given;
  std::thread([state = shared] { state->work(); }).detach();
}

CredentialWorker::~CredentialWorker() {
  std::unique_lock hold(shared->lock);
  shared->stopping = true;
  shared->calls.clear();
  shared->changed.notify_all();
  // A call under way ends soon in the usual case; a keyring stuck on a prompt must not keep the game
  // from ending, so after the grace the thread is left to finish on its own with its shared state.
  // A given store must outlive that call, which its owners (tests, tools) see to by settling first.
  shared->changed.wait_for(hold, std::chrono::milliseconds(STOP_GRACE_MS), [this] { return shared->stopped; });
}

void CredentialWorker::post(std::function<std::function<void()>(CredentialStore&)> call) {
  {
    std::lock_guard hold(shared->lock);
    shared->calls.push_back(std::move(call));
    ++shared->undelivered;
  }
  shared->changed.notify_all();
}

void CredentialWorker::deliverAnswers() {
  for (;;) {
    std::function<void()> answer;
    {
      std::lock_guard hold(shared->lock);
      if (shared->answers.empty()) return;
      answer = std::move(shared->answers.front());
      shared->answers.pop_front();
      --shared->undelivered;
    }
    // Outside the lock: an answer may ask for more.
    if (answer) answer();
  }
}

bool CredentialWorker::busy() const {
  std::lock_guard hold(shared->lock);
  return shared->undelivered > 0;
}

void CredentialWorker::settle() {
  for (;;) {
    {
      std::unique_lock hold(shared->lock);
      shared->changed.wait(hold, [this] { return !shared->answers.empty() || shared->undelivered == 0; });
      if (shared->undelivered == 0) return;
    }
    deliverAnswers();
  }
}

}  // namespace platform
