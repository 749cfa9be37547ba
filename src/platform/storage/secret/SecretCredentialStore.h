#pragma once
#include <string>
#include <string_view>

#include "platform/storage/CredentialStore.h"

namespace platform {

// The leaderboard password in the desktop keyring (the Secret Service on the session bus). The secret
// only ever travels between the game and the keyring; failures are reported without it.
class SecretCredentialStore final : public CredentialStore {
 public:
  static constexpr std::string_view SCHEMA_NAME = "org.quibtavlin.QuibTavlin.Password";
  static constexpr std::string_view ACCOUNT_ATTRIBUTE = "account";
  static constexpr std::string_view DEFAULT_ACCOUNT = "leaderboard";
  static constexpr std::string_view LABEL = "Quib Tavlin leaderboard password";

  // The account names the one keyring item this store reads and writes, so a test can keep its items
  // apart from the player's.
  explicit SecretCredentialStore(std::string account = std::string(DEFAULT_ACCOUNT));

  // True when a Secret Service answers and has a default collection to keep items in; otherwise
  // false with the reason (never blocks for a prompt).
  static bool keyringAnswers(std::string& reason);

  std::optional<std::string> load() override;
  bool store(const std::string& secret) override;
  bool clear() override;
  bool keepsAcrossLaunches() const override { return true; }

 private:
  std::string account;
};

}  // namespace platform
