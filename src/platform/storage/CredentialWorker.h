#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/CredentialStore.h"

namespace platform {

// Runs every call to protected storage (finding the keyring, reading, writing, removing) on a thread
// of its own, one after another in the order asked: the keyring may hold a call for as long as its
// unlock prompt stays open, and a frame must never wait for that. Answers are handed back on the
// frame thread by deliverAnswers(), which the frame loop calls once a frame.
class CredentialWorker {
 public:
  using Opener = std::function<std::unique_ptr<CredentialStore>()>;
  // How long the end of the game waits for a call under way before leaving it behind.
  static constexpr int STOP_GRACE_MS = 200;

  // Opens the store on the worker (probing the keyring is a call to it too).
  explicit CredentialWorker(Opener open);
  // On a store that outlives this worker.
  explicit CredentialWorker(CredentialStore& given);
  // Calls not yet begun are dropped; one under way is left to finish on its own if it takes long.
  ~CredentialWorker();
  CredentialWorker(const CredentialWorker&) = delete;
  CredentialWorker& operator=(const CredentialWorker&) = delete;

  // The answers: the secret (nothing when none is stored or it cannot be read) and whether the store
  // keeps it across launches; true when the store took the secret or removed it.
  void load(std::function<void(std::optional<std::string>, bool keepsAcrossLaunches)> answer);
  void store(std::string secret, std::function<void(bool)> answer);
  void clear(std::function<void(bool)> answer);
  // Runs on the frame thread once every call asked before it has answered.
  void afterPending(std::function<void()> then);

  // Runs the answers that have arrived since the last call (frame thread).
  void deliverAnswers();
  // Calls asked whose answers have not been delivered yet.
  bool busy() const;
  // Waits for every call asked so far and delivers the answers: for tests and tools, never a frame.
  void settle();

 private:
  struct Shared;
  void post(std::function<std::function<void()>(CredentialStore&)> call);

  std::shared_ptr<Shared> shared;
};

}  // namespace platform
