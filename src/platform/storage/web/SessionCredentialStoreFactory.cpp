#include "platform/storage/CredentialStoreFactory.h"

namespace platform {

// A page has no protected storage it could trust with a password (site data is readable by any
// script of the origin and by whoever holds the device's browser profile), so the password lives in
// memory for this session only, as the desktop does without a keyring.
std::unique_ptr<CredentialStore> openCredentialStore(const std::filesystem::path&, bool) {
  return std::make_unique<MemoryCredentialStore>();
}

}  // namespace platform
