#include "platform/storage/CredentialStoreFactory.h"

#include "platform/system/Log.h"

namespace platform {

std::unique_ptr<CredentialStore> makeCredentialStore(std::string account, std::string legacyAccount) {
  std::string reason;
  if (SecretCredentialStore::keyringAnswers(reason))
    return std::make_unique<SecretCredentialStore>(std::move(account), std::move(legacyAccount));
  debugLine("No keyring answers (" + reason + "); the leaderboard password is kept for this launch only");
  return std::make_unique<MemoryCredentialStore>();
}

}  // namespace platform
