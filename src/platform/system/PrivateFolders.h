#pragma once
#include <filesystem>
#include <system_error>

namespace platform {

// Creates the folder and any missing parents readable by the owner only (0700), since what the game
// keeps there (progress, an account) is nobody else's business. Folders that exist keep their mode.
// True when the folder exists afterwards.
bool createPrivateFolders(const std::filesystem::path& folder, std::error_code& error);

}  // namespace platform
