#include "platform/storage/CredentialStoreFactory.h"

#include "platform/system/Log.h"

namespace platform {

std::unique_ptr<CredentialStore> makeCredentialStore(std::string account) {
  std::string reason;
  if (SecretCredentialStore::keyringAnswers(reason)) return std::make_unique<SecretCredentialStore>(std::move(account));
  debugLine("No keyring answers (" + reason + "); the leaderboard password is kept for this launch only");
  return std::make_unique<MemoryCredentialStore>();
}

}  // namespace platform
