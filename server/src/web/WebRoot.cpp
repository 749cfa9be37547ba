/*
 * Turns a request into a reply in stages. serve() turns away methods other than GET and HEAD,
 * relativePathOf() checks the target as text, and inside() resolves the result on the disk and
 * makes sure it still lies under root. When one of the last two yields nothing, the reply stays as
 * it was built: status 404, no headers, no body. root is set once by the constructor and only read
 * afterwards, and file contents are read whole into memory for each request.
 */
#include "WebRoot.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace ranking {

namespace {

// Gives -1 for anything but a hex digit, so a caller has to test the sign before it combines two
// digits.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 127 can have.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::string> readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. An empty file gives an empty string, which differs from the nullopt of a failed
  // read.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

WebRoot::WebRoot(const std::filesystem::path& folder) {
  std::error_code error;
  // canonical() fails for a path that does not exist. The resolved form is needed because inside()
  // compares root, component by component, with paths that are canonical too.
  root = std::filesystem::canonical(folder, error);
  if (error || !std::filesystem::is_directory(root, error)) {
    throw std::runtime_error("web root " + folder.string() + " is not a readable folder");
  }
}

std::optional<std::filesystem::path> WebRoot::relativePathOf(std::string_view target) {
  if (target.size() > MAX_TARGET_BYTES || target.empty() || target.front() != '/') return std::nullopt;
  target = target.substr(0, target.find_first_of("?#"));
  std::string decoded;
  for (std::size_t at = 0; at < target.size(); ++at) {
    char c = target[at];
    if (c == '%') {
      // Both digits must lie within the target: in "/%41" the last index read is 3 of size 4,
      // while "/%4" would need index 3 of size 3 and is refused.
      if (at + 2 >= target.size()) return std::nullopt;
      const int high = hexValue(target[at + 1]);
      const int low = hexValue(target[at + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // "%41" gives 4 * 16 + 1 = 65, the letter A. Decoding happens once, so "%252e" becomes the
      // literal text "%2e" and not a dot.
      c = static_cast<char>(high * 16 + low);
      // An encoded separator would make two names one segment here and two on the disk.
      if (c == '/' || c == '\\') return std::nullopt;
      at += 2;
    } else if (c == '\\') {
      return std::nullopt;
    }
    // Tested after decoding, so it catches "%00" as well as a raw NUL.
    if (c == '\0') return std::nullopt;
    decoded.push_back(c);
  }
  std::filesystem::path relative;
  // decoded starts with the slash checked above, so the first segment begins at 1. Empty and "."
  // segments drop out: "/a//./b" becomes a/b.
  std::size_t begin = 1;
  while (begin <= decoded.size()) {
    const std::size_t end = std::min(decoded.find('/', begin), decoded.size());
    const std::string_view segment(decoded.data() + begin, end - begin);
    // Segments are compared after decoding, so "%2e%2e" is refused like "..", while a name such as
    // "..a" passes.
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") relative /= std::string(segment);
    begin = end + 1;
  }
  if (!decoded.empty() && decoded.back() == '/') relative /= std::string(INDEX_FILE);
  // Reached with nothing collected for a target such as "/.", which has no trailing slash. "/"
  // already received the index file one line above.
  if (relative.empty()) relative = std::string(INDEX_FILE);
  return relative;
}

std::string_view WebRoot::mediaTypeOf(const std::filesystem::path& file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> TYPES{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".css", "text/css; charset=utf-8"},
      {".png", "image/png"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".ogg", "audio/ogg"},
      {".data", "application/octet-stream"},
      {".txt", "text/plain; charset=utf-8"},
      {".ico", "image/x-icon"},
  }};
  const std::string extension = lowerCase(file.extension().string());
  for (const auto& [suffix, type] : TYPES) {
    if (extension == suffix) return type;
  }
  return "application/octet-stream";
}

bool WebRoot::acceptsGzip(std::string_view acceptEncoding) {
  bool accepted = false;
  while (!acceptEncoding.empty()) {
    const std::size_t comma = std::min(acceptEncoding.find(','), acceptEncoding.size());
    std::string_view item = trimmed(acceptEncoding.substr(0, comma));
    // The last item has no comma, so comma equals the size there. Without std::min the view would
    // be shortened by one more than it holds, which is undefined.
    acceptEncoding.remove_prefix(std::min(comma + 1, acceptEncoding.size()));
    const std::size_t semicolon = std::min(item.find(';'), item.size());
    const std::string coding = lowerCase(trimmed(item.substr(0, semicolon)));
    if (coding != "gzip" && coding != "*") continue;
    std::string parameters = lowerCase(item.substr(semicolon));
    std::erase_if(parameters, [](unsigned char c) { return std::isspace(c) != 0; });
    // A zero weight is "q=0" with no other digit but zeros after it: "q=0.000" refuses the coding,
    // "q=0.5" does not. Spaces were removed first so that "; q=0" matches as well.
    const bool refused = parameters.find("q=0") != std::string::npos &&
                         parameters.find_first_of("123456789", parameters.find("q=0")) == std::string::npos;
    // A named gzip decides at once, whatever "*" said before it: "*;q=0, gzip" is accepted and
    // "gzip;q=0, *" is refused.
    if (coding == "gzip") return !refused;
    accepted = !refused;  // "*" counts only when gzip is not named itself
  }
  return accepted;
}

std::optional<std::filesystem::path> WebRoot::inside(const std::filesystem::path& candidate) const {
  std::error_code error;
  // canonical() follows every link, so a link that points out of the folder is caught here.
  const auto real = std::filesystem::canonical(candidate, error);
  if (error || !std::filesystem::is_regular_file(real, error)) return std::nullopt;
  // Compares whole path components, not characters, so with root /srv/web a file under
  // /srv/web-old does not count as inside, though its text begins the same way.
  const auto [rootEnd, realAt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (rootEnd != root.end()) return std::nullopt;
  return real;
}

WebRoot::Reply WebRoot::serve(std::string_view method, std::string_view target, std::string_view acceptEncoding) const {
  Reply reply;
  if (method != "GET" && method != "HEAD") {
    reply.status = 405;
    reply.headers.emplace_back("Allow", "GET, HEAD");
    return reply;
  }
  const auto relative = relativePathOf(target);
  std::optional<std::filesystem::path> file = relative ? inside(root / *relative) : std::nullopt;
  // The plain file must exist even for clients that accept gzip; a .gz sibling alone gives 404.
  if (!file) return reply;

  std::optional<std::filesystem::path> chosen = file;
  bool gzipped = false;
  // The HTTP layer sends bytes as they are, so whatever should travel compressed comes compressed
  // from the build, as a sibling with .gz appended; the plain file stays for clients without gzip.
  const std::string_view type = mediaTypeOf(*file);
  if (acceptsGzip(acceptEncoding)) {
    // Built from the requested path and put through inside() again, because the compressed sibling
    // can be a link of its own. The media type was taken from the plain file, since the .gz name
    // would hide it.
    auto compressed = *relative;
    compressed += std::string(GZIP_SUFFIX);
    if (auto found = inside(root / compressed)) {
      chosen = found;
      gzipped = true;
    }
  }
  auto bytes = readWhole(*chosen);
  // A file that can no longer be read ends as a bare 404, because status and headers are filled in
  // only after this point.
  if (!bytes) return reply;

  reply.status = 200;
  reply.headers.emplace_back("Content-Type", std::string(type));
  if (gzipped) reply.headers.emplace_back("Content-Encoding", "gzip");
  // Sent with the plain reply as well, so that a shared cache does not hand one client's encoding
  // to another.
  reply.headers.emplace_back("Vary", "Accept-Encoding");
  // The page and the service worker must be asked for each launch so a new build is found; the rest
  // is named by content and may be kept.
  const std::string name = file->filename().string();
  const bool alwaysAsk = name == INDEX_FILE || name == "sw.js" || name == "manifest.webmanifest";
  reply.headers.emplace_back("Cache-Control", alwaysAsk ? "no-cache" : "public, max-age=3600");
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  reply.body = std::move(*bytes);
  return reply;
}

}  // namespace ranking
