#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/AccountRules.h"

namespace ranking {

// The shape each request field must have before a request may reach the database.
class FieldRules {
 public:
  // The account's limits are the ones the game checks before it sends.
  static constexpr std::size_t MAX_EMAIL_LENGTH = protocol::AccountRules::MAX_EMAIL_LENGTH;
  static constexpr std::size_t MAX_EMAIL_LOCAL_LENGTH = protocol::AccountRules::MAX_EMAIL_LOCAL_LENGTH;
  static constexpr std::size_t MAX_DOMAIN_LABEL_LENGTH = protocol::AccountRules::MAX_DOMAIN_LABEL_LENGTH;
  static constexpr std::size_t MIN_PASSWORD_LENGTH = protocol::AccountRules::MIN_PASSWORD_LENGTH;
  static constexpr std::size_t MAX_PASSWORD_LENGTH = protocol::AccountRules::MAX_PASSWORD_LENGTH;
  static constexpr std::size_t MIN_NICK_LENGTH = protocol::AccountRules::MIN_NICK_LENGTH;
  static constexpr std::size_t MAX_NICK_LENGTH = protocol::AccountRules::MAX_NICK_LENGTH;
  static constexpr std::size_t MAX_PLATFORM_LENGTH = 16;
  static constexpr std::uint32_t MAX_SCORE = 1'000'000'000;
  static constexpr std::uint32_t MAX_HERO_ID = protocol::AccountRules::MAX_HERO_ID;
  static constexpr std::uint32_t MAX_PET_ID = 0;
  static constexpr std::uint32_t MAX_LEVEL = 4;

  // ASCII address local@domain: the local part in the characters mail systems allow without
  // quoting, the domain as dot-separated labels ending in an alphabetic top-level label.
  static bool isEmail(std::string_view text);
  // Lower-cased, so one mailbox is one account however the player typed it.
  static std::string canonicalEmail(std::string_view email);

  // Length limits count characters (code points), so the text must be valid UTF-8.
  static bool isPassword(std::string_view text);
  // The nick rule the game shares (protocol::NickRule).
  static bool isNick(std::string_view text);
  static bool isPlatform(std::string_view text);

  // Plain decimal digits only (no sign, no spaces), at most `maximum`.
  static std::optional<std::uint32_t> boundedNumber(std::string_view text, std::uint32_t maximum);

  // Number of code points, or nothing when the text is not well-formed UTF-8.
  static std::optional<std::size_t> utf8Length(std::string_view text);

 private:
  static bool isEmailLocalPart(std::string_view local);
  static bool isDomain(std::string_view domain);
};

}  // namespace ranking
