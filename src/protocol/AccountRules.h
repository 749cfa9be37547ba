#pragma once
#include <cstddef>
#include <cstdint>

namespace protocol {

// The limits of a leaderboard account and entry that the service enforces and the game checks first,
// so that no account is kept that could never send. Lengths count characters (code points).
struct AccountRules {
  static constexpr std::size_t MAX_EMAIL_LENGTH = 254;
  static constexpr std::size_t MAX_EMAIL_LOCAL_LENGTH = 64;
  static constexpr std::size_t MAX_DOMAIN_LABEL_LENGTH = 63;
  static constexpr std::size_t MIN_PASSWORD_LENGTH = 3;
  static constexpr std::size_t MAX_PASSWORD_LENGTH = 128;
  static constexpr std::size_t MIN_NICK_LENGTH = 3;
  static constexpr std::size_t MAX_NICK_LENGTH = 20;
  static constexpr std::uint32_t MAX_HERO_ID = 3;
};

}  // namespace protocol
