/*
 * Splits an http or https address into scheme and host and decides from these whether credentials
 * may be sent to it. The rules share one parser, so they agree on what the host is. No name is
 * looked up; loopback is judged from the text alone.
 */
#include "platform/net/UrlRules.h"

#include <algorithm>
#include <cctype>

namespace platform {

std::optional<ParsedUrl> parseHttpUrl(const std::string& url) {
  auto sep = url.find("://");
  if (sep == std::string::npos) return std::nullopt;
  ParsedUrl parsed;
  parsed.scheme = url.substr(0, sep);
  std::transform(parsed.scheme.begin(), parsed.scheme.end(), parsed.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (parsed.scheme != "http" && parsed.scheme != "https") return std::nullopt;
  std::string rest = url.substr(sep + 3);
  std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  auto at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  // An IPv6 host has colons of its own, so it ends at the bracket: "[::1]:8080" gives "::1".
  if (!authority.empty() && authority[0] == '[') {
    auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    parsed.host = authority.substr(1, close - 1);
  } else {
    parsed.host = authority.substr(0, authority.find(':'));
  }
  std::transform(parsed.host.begin(), parsed.host.end(), parsed.host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (parsed.host.empty()) return std::nullopt;
  return parsed;
}

// Expects the host as parseHttpUrl returns it, in lower case and without brackets.
bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8, written as four decimal parts.
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 0;
  std::size_t start = 0;
  // The <= lets a trailing dot yield an empty last part, so "127.0.0.1." is turned down.
  while (start <= host.size()) {
    auto end = host.find('.', start);
    std::string part = host.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The length and digit checks come first, so std::stoi sees one to three digits and cannot
    // throw.
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit) || std::stoi(part) > 255) {
      return false;
    }
    ++parts;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Short forms fail here: "127.1" has only 2 parts.
  return parts == 4;
}

bool isPlainHttp(const std::string& url) {
  const auto parsed = parseHttpUrl(url);
  return parsed && parsed->scheme == "http";
}

std::optional<std::string> refuseInsecureUrl(const std::string& url) {
  auto parsed = parseHttpUrl(url);
  if (!parsed) return "not an http or https address: " + url;
  if (parsed->scheme == "http" && !isLoopbackHost(parsed->host)) {
    return "credentials are not sent over plain HTTP; use an https:// leaderboard address";
  }
  return std::nullopt;
}

}  // namespace platform
