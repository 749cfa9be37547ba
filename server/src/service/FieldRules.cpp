/*
 * Decides whether the text of a request field has an acceptable shape, and turns some of it into a
 * canonical or numeric form. The functions keep no state and report bad input by returning false
 * or nothing. An address is split at its one '@' and each half goes through its own check, while
 * passwords are measured in code points. Letters and digits are compared as plain ASCII ranges, so
 * the locale plays no part and bytes of multi-byte characters do not match.
 */
#include "FieldRules.h"

#include <algorithm>
#include <string_view>

#include "protocol/NickRule.h"
#include "protocol/Utf8.h"

namespace ranking {

namespace {

bool isAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters a mailbox name may hold without quoting.
bool isMailboxCharacter(char c) {
  static constexpr std::string_view SPECIALS = "!#$%&'*+/=?^_`{|}~-";
  return isAsciiAlnum(c) || SPECIALS.find(c) != std::string_view::npos;
}

}  // namespace

bool FieldRules::isEmail(std::string_view text) {
  if (text.empty() || text.size() > MAX_EMAIL_LENGTH) return false;
  const std::size_t at = text.find('@');
  // Exactly one '@' may occur. "@b.de" and "a@" pass this line and are refused below for their
  // empty half.
  if (at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return false;
  return isEmailLocalPart(text.substr(0, at)) && isDomain(text.substr(at + 1));
}

std::string FieldRules::canonicalEmail(std::string_view email) {
  std::string lowered(email);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

bool FieldRules::isEmailLocalPart(std::string_view local) {
  if (local.empty() || local.size() > MAX_EMAIL_LOCAL_LENGTH || local.front() == '.') return false;
  // Dots are taken anywhere after the first character: the game's sign-in form accepts such
  // addresses, and refusing them here would lose those players' scores without a word.
  return std::all_of(local.begin(), local.end(), [](char c) { return c == '.' || isMailboxCharacter(c); });
}

bool FieldRules::isDomain(std::string_view domain) {
  std::size_t labels = 0;
  std::string_view last;
  while (true) {
    // "mail.example.com" is taken apart as mail, example and com. A trailing dot leaves an empty
    // label for the next round, which is refused.
    const std::size_t dot = domain.find('.');
    const std::string_view label = domain.substr(0, dot);
    if (label.empty() || label.size() > MAX_DOMAIN_LABEL_LENGTH) return false;
    // Underscores too, for the same reason as the dots above.
    if (!std::all_of(label.begin(), label.end(), [](char c) { return isAsciiAlnum(c) || c == '-' || c == '_'; })) {
      return false;
    }
    ++labels;
    last = label;
    if (dot == std::string_view::npos) break;
    domain.remove_prefix(dot + 1);
  }
  return labels >= 2 && last.size() >= 2 && std::all_of(last.begin(), last.end(), isAsciiAlpha);
}

bool FieldRules::isPassword(std::string_view text) {
  const auto length = utf8Length(text);
  return length && *length >= MIN_PASSWORD_LENGTH && *length <= MAX_PASSWORD_LENGTH;
}

bool FieldRules::isNick(std::string_view text) { return protocol::NickRule::accepts(text); }

bool FieldRules::isPlatform(std::string_view text) {
  return !text.empty() && text.size() <= MAX_PLATFORM_LENGTH && std::all_of(text.begin(), text.end(), isAsciiAlnum);
}

std::optional<std::uint32_t> FieldRules::boundedNumber(std::string_view text, std::uint32_t maximum) {
  // Ten digits are enough for every 32-bit value, and even 9999999999 fits the 64-bit sum, so the
  // loop cannot overflow. Leading zeros count as digits.
  static constexpr std::size_t MAX_DIGITS = 10;
  if (text.empty() || text.size() > MAX_DIGITS) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > maximum) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::size_t> FieldRules::utf8Length(std::string_view text) {
  std::size_t length = 0;
  // nextCodePoint moves index forward; the loop itself only counts, so "né" is three bytes but
  // length 2.
  for (std::size_t index = 0; index < text.size(); ++length) {
    if (!protocol::nextCodePoint(text, index)) return std::nullopt;
  }
  return length;
}

}  // namespace ranking
