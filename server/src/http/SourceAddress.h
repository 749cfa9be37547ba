#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ranking {

// Who a request counts against. One household or carrier gets a whole IPv6 /64, so IPv6 sources
// count per /64; IPv4 (also when it arrives mapped into IPv6) per address.
class SourceAddress {
 public:
  // The key for `address` in textual form ("192.0.2.1", "2001:db8::1"); nothing when it is not an
  // IP address.
  static std::optional<std::string> keyOf(std::string_view address);
  // The canonical text of an address, IPv4-mapped IPv6 shown as IPv4; nothing when it is not one.
  static std::optional<std::string> canonical(std::string_view address);
  // The client's address as a trusted proxy appended it: the rightmost X-Forwarded-For entry.
  static std::optional<std::string> lastForwardedFor(std::string_view headerValue);
};

}  // namespace ranking
