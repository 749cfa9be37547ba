#pragma once
#include <optional>
#include <string>

namespace platform {

// Protected storage for one secret of this app (the leaderboard password).
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // The stored secret, or nothing when none is stored or the store cannot be read.
  virtual std::optional<std::string> load() = 0;
  // Returns true only when the secret is safely stored.
  virtual bool store(const std::string& secret) = 0;
  virtual bool clear() = 0;
  // Whether a stored secret is still there at the next launch. A copy of the secret kept elsewhere
  // may only be dropped once a store that keeps it across launches holds it.
  virtual bool keepsAcrossLaunches() const { return false; }
};

// Keeps the secret for this launch only; stands in when no keyring answers.
class MemoryCredentialStore final : public CredentialStore {
 public:
  std::optional<std::string> load() override { return secret; }
  bool store(const std::string& value) override {
    secret = value;
    return true;
  }
  bool clear() override {
    secret.reset();
    return true;
  }

 private:
  std::optional<std::string> secret;
};

}  // namespace platform
