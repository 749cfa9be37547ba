// The credential worker of a page: no threads there, and the page's store answers at once (it keeps
// the password in memory), so each call runs as it is asked and only its answer waits for the frame,
// which keeps the order and the frame-thread delivery callers rely on.
#include <deque>

#include "platform/storage/CredentialWorker.h"

namespace platform {

struct CredentialWorker::Shared {
  std::deque<std::function<void()>> answers;
  std::size_t undelivered = 0;
  Opener open;
  std::unique_ptr<CredentialStore> owned;
  CredentialStore* store = nullptr;

  CredentialStore& opened() {
    // Opened with the first call, as on the desktop.
    if (!store) {
      owned = open ? open() : nullptr;
      if (!owned) owned = std::make_unique<MemoryCredentialStore>();
      store = owned.get();
    }
    return *store;
  }
};

CredentialWorker::CredentialWorker(Opener open) : shared(std::make_shared<Shared>()) { shared->open = std::move(open); }

CredentialWorker::CredentialWorker(CredentialStore& given) : shared(std::make_shared<Shared>()) { shared->store = &given; }

CredentialWorker::~CredentialWorker() = default;

void CredentialWorker::post(std::function<std::function<void()>(CredentialStore&)> call) {
  ++shared->undelivered;
  shared->answers.push_back(call(shared->opened()));
}

void CredentialWorker::deliverAnswers() {
  while (!shared->answers.empty()) {
    std::function<void()> answer = std::move(shared->answers.front());
    shared->answers.pop_front();
    --shared->undelivered;
    // An answer may ask for more; that answer waits in the queue behind the ones already there.
    if (answer) answer();
  }
}

bool CredentialWorker::busy() const { return shared->undelivered > 0; }

void CredentialWorker::settle() { deliverAnswers(); }

}  // namespace platform
