#pragma once
#include <filesystem>
#include <optional>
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

  // The account names the one keyring item this store reads and writes: the game names it after the
  // local store's file, so every profile (data folder) keeps its own password and a test keeps its
  // items apart from the player's. An older version kept one item for every profile under
  // DEFAULT_ACCOUNT; given as legacyAccount, that item is read when the account's own is missing, moved
  // under the account and removed, so it is read once.
  explicit SecretCredentialStore(std::string account = std::string(DEFAULT_ACCOUNT), std::string legacyAccount = {});

  // The account of the keyring item for the local store in this file.
  static std::string accountForStore(const std::filesystem::path& storeFile);

  // True when a Secret Service answers and has a default collection to keep items in; otherwise
  // false with the reason (never blocks for a prompt).
  static bool keyringAnswers(std::string& reason);

  std::optional<std::string> load() override;
  bool store(const std::string& secret) override;
  bool clear() override;
  bool keepsAcrossLaunches() const override { return true; }

 private:
  std::optional<std::string> lookup(const std::string& itemAccount);
  bool clearItem(const std::string& itemAccount);

  std::string account;
  std::string legacy;
};

}  // namespace platform
