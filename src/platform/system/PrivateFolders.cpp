/*
 * Builds the path one component at a time, making each missing folder on the way, then checks that
 * the whole path is a directory.
 */
#include "platform/system/PrivateFolders.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

bool createPrivateFolders(const std::filesystem::path& folder, std::error_code& error) {
  error.clear();
  if (folder.empty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  std::filesystem::path built;
  for (const std::filesystem::path& part : folder) {
    built /= part;
    if (part.empty() || part == built.root_path()) continue;
    // EEXIST is also what a plain file of that name gives; the next mkdir or the check after the
    // loop catches that.
    if (::mkdir(built.c_str(), S_IRWXU) == 0 || errno == EEXIST) continue;
    error = std::error_code(errno, std::generic_category());
    return false;
  }
  if (!std::filesystem::is_directory(folder, error)) {
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  return true;
}

}  // namespace platform
