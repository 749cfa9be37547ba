#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/storage/CredentialStore.h"
#include "platform/storage/secret/SecretCredentialStore.h"

namespace platform {

// The keyring when one answers; otherwise a store that keeps the password for this launch only, with
// one debug line saying so.
std::unique_ptr<CredentialStore> makeCredentialStore(
    std::string account = std::string(SecretCredentialStore::DEFAULT_ACCOUNT), std::string legacyAccount = {});

// Protected storage for the password of the local store in storeFile, on the platform's own backend.
// Natively each data folder keeps its password in a keyring item of its own (the default folder also
// reads the one item an older version kept for all folders); in a page the password is kept for the
// session only, never written anywhere. Called on the credential worker, never on the frame.
std::unique_ptr<CredentialStore> openCredentialStore(const std::filesystem::path& storeFile, bool defaultFolder);

}  // namespace platform
