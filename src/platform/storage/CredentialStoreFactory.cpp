#include "platform/storage/CredentialStoreFactory.h"

#include "platform/system/Log.h"

namespace platform {

std::unique_ptr<CredentialStore> makeCredentialStore(std::string account, std::string legacyAccount) {
  std::string reason;
  if (SecretCredentialStore::keyringAnswers(reason))
    return std::make_unique<SecretCredentialStore>(std::move(account), std::move(legacyAccount));
  // Players see this on a terminal, so it says what they lose and how to get it back; the library's own
  // words go last, for whoever is asked for help.
  debugLine("Your leaderboard password will be forgotten when the game closes, so you will type it again next "
            "time: no keyring (the desktop's safe for passwords) is open. To have it remembered, start the game "
            "from a desktop session that unlocks a keyring at login, such as GNOME or KDE. (Detail: " +
            reason + ")");
  return std::make_unique<MemoryCredentialStore>();
}

std::unique_ptr<CredentialStore> openCredentialStore(const std::filesystem::path& storeFile, bool defaultFolder) {
  return makeCredentialStore(SecretCredentialStore::accountForStore(storeFile),
                             defaultFolder ? std::string(SecretCredentialStore::DEFAULT_ACCOUNT) : std::string());
}

}  // namespace platform
