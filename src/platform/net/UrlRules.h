#pragma once
#include <optional>
#include <string>

namespace platform {

// The parts of an http(s) address that the leaderboard client decides on.
struct ParsedUrl {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // without brackets for IPv6
};

std::optional<ParsedUrl> parseHttpUrl(const std::string& url);
bool isLoopbackHost(const std::string& host);

// Whether the address is plain http:// (so a proxy must never carry it).
bool isPlainHttp(const std::string& url);

// Credentials travel only over HTTPS, or over plain HTTP to this machine itself. Returns the reason
// when the address may not carry them.
std::optional<std::string> refuseInsecureUrl(const std::string& url);

}  // namespace platform
