#pragma once
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/storage/KeyValueStore.h"

namespace platform {

// The local store named `name` in dataDir, on the platform's own backend; opened on first use.
std::unique_ptr<KeyValueStore> openKeyValueStore(const std::filesystem::path& dataDir, std::string_view name);

}  // namespace platform
