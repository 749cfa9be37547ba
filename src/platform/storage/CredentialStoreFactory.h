#pragma once
#include <memory>
#include <string>

#include "platform/storage/CredentialStore.h"
#include "platform/storage/secret/SecretCredentialStore.h"

namespace platform {

// The keyring when one answers; otherwise a store that keeps the password for this launch only, with
// one debug line saying so.
std::unique_ptr<CredentialStore> makeCredentialStore(
    std::string account = std::string(SecretCredentialStore::DEFAULT_ACCOUNT), std::string legacyAccount = {});

}  // namespace platform
