#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/storage/KeyValueStore.h"

namespace platform {

// The local store named `name` in dataDir, on the platform's own backend; opened on first use.
// `quitAsked`, when given, ends a wait for another program's lock at once when it answers true.
std::unique_ptr<KeyValueStore> openKeyValueStore(const std::filesystem::path& dataDir, std::string_view name,
                                                 std::function<bool()> quitAsked = {});

}  // namespace platform
