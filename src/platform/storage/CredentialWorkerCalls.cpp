// The calls of the credential worker, the same whichever way the worker runs them (a thread of its
// own natively, at once in a page): each runs against the store and hands back its answer.
#include "platform/storage/CredentialWorker.h"

namespace platform {

void CredentialWorker::load(std::function<void(std::optional<std::string>, bool)> answer) {
  post([answer = std::move(answer)](CredentialStore& store) -> std::function<void()> {
    std::optional<std::string> secret = store.load();
    const bool keeps = store.keepsAcrossLaunches();
    return [answer, secret = std::move(secret), keeps] {
      if (answer) answer(secret, keeps);
    };
  });
}

void CredentialWorker::store(std::string secret, std::function<void(bool)> answer) {
  post([answer = std::move(answer), secret = std::move(secret)](CredentialStore& store) -> std::function<void()> {
    const bool kept = store.store(secret);
    return [answer, kept] {
      if (answer) answer(kept);
    };
  });
}

void CredentialWorker::clear(std::function<void(bool)> answer) {
  post([answer = std::move(answer)](CredentialStore& store) -> std::function<void()> {
    const bool cleared = store.clear();
    return [answer, cleared] {
      if (answer) answer(cleared);
    };
  });
}

void CredentialWorker::afterPending(std::function<void()> then) {
  post([then = std::move(then)](CredentialStore&) -> std::function<void()> { return then; });
}

}  // namespace platform
