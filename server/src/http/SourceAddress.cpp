/*
 * Reduces IP addresses in text form to one spelling, so that equal addresses compare equal as
 * strings. The public functions share one path: parse turns text into bytes, textOf prints them
 * back, and text that is no address gives nullopt.
 */
#include "SourceAddress.h"

#include <arpa/inet.h>

#include <array>
#include <cstring>

namespace ranking {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct Parsed {
  bool ipv6 = false;
  std::array<unsigned char, 16> bytes{};
};

std::optional<Parsed> parse(std::string_view address) {
  if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
    address = address.substr(1, address.size() - 2);
  }
  static constexpr std::size_t MAX_TEXT = 64;
  if (address.empty() || address.size() >= MAX_TEXT) return std::nullopt;
  // The zero fill and the size check above leave a terminator for inet_pton, which a string_view
  // does not guarantee.
  char text[MAX_TEXT] = {};
  std::memcpy(text, address.data(), address.size());
  Parsed parsed;
  if (inet_pton(AF_INET, text, parsed.bytes.data()) == 1) return parsed;
  if (inet_pton(AF_INET6, text, parsed.bytes.data()) != 1) return std::nullopt;
  static constexpr std::array<unsigned char, 12> MAPPED_PREFIX{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(parsed.bytes.data(), MAPPED_PREFIX.data(), MAPPED_PREFIX.size()) == 0) {
    std::memmove(parsed.bytes.data(), parsed.bytes.data() + MAPPED_PREFIX.size(), 4);
    return parsed;
  }
  parsed.ipv6 = true;
  return parsed;
}

std::string textOf(const Parsed& parsed) {
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(parsed.ipv6 ? AF_INET6 : AF_INET, parsed.bytes.data(), text, sizeof text);
  return text;
}

}  // namespace

std::optional<std::string> SourceAddress::keyOf(std::string_view address) {
  auto parsed = parse(address);
  if (!parsed) return std::nullopt;
  if (!parsed->ipv6) return textOf(*parsed);
  static constexpr std::size_t PREFIX_BYTES = 8;
  // Clearing the low 64 bits gives a whole network one key: 2001:db8:1:2:3:4:5:6 becomes
  // 2001:db8:1:2::/64. IPv4 keeps its full address.
  std::fill(parsed->bytes.begin() + PREFIX_BYTES, parsed->bytes.end(), 0);
  return textOf(*parsed) + "/64";
}

std::optional<std::string> SourceAddress::canonical(std::string_view address) {
  const auto parsed = parse(address);
  if (!parsed) return std::nullopt;
  return textOf(*parsed);
}

std::optional<std::string> SourceAddress::lastForwardedFor(std::string_view headerValue) {
  const std::size_t comma = headerValue.rfind(',');
  const std::string_view last = trimmed(comma == std::string_view::npos ? headerValue : headerValue.substr(comma + 1));
  return canonical(last);
}

}  // namespace ranking
