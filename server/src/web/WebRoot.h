#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ranking {

// Serves the files of one folder (the web build) for GET and HEAD. Knows nothing of the HTTP library:
// it takes the request's method, raw target and Accept-Encoding, and answers with a status, headers
// and the file's bytes. A target that could leave the folder ("..", an encoded slash or backslash, a
// NUL, a symbolic link that points outside) gets 404, the same as a file that is not there, so the
// reply says nothing about what lies outside.
class WebRoot {
 public:
  static constexpr std::string_view INDEX_FILE = "index.html";
  static constexpr std::string_view GZIP_SUFFIX = ".gz";
  static constexpr std::size_t MAX_TARGET_BYTES = 2048;

  struct Reply {
    int status = 404;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // the HTTP layer sends it for GET only, its length for both
  };

  // Throws std::runtime_error when `folder` is not a readable folder.
  explicit WebRoot(const std::filesystem::path& folder);

  Reply serve(std::string_view method, std::string_view target, std::string_view acceptEncoding) const;

  // The folder-relative path a target names, or nothing when it could leave the folder or is malformed.
  static std::optional<std::filesystem::path> relativePathOf(std::string_view target);
  static std::string_view mediaTypeOf(const std::filesystem::path& file);
  // True when the Accept-Encoding header admits gzip (a coding named with q=0 is refused).
  static bool acceptsGzip(std::string_view acceptEncoding);

 private:
  std::optional<std::filesystem::path> inside(const std::filesystem::path& candidate) const;

  std::filesystem::path root;  // canonical
};

}  // namespace ranking
