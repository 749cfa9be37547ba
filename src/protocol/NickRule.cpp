#include "NickRule.h"

#include <cstdint>

#include "NickText.h"

namespace protocol {

namespace {

// Reads one code point of strict UTF-8 at `at`, moving past it; nothing for an ill-formed sequence
// (stray or missing continuation bytes, overlong forms, surrogates, beyond U+10FFFF).
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
  const auto byteAt = [&](std::size_t index) { return static_cast<std::uint8_t>(text[index]); };
  const std::uint8_t lead = byteAt(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
    lowest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t index = 1; index < length; ++index) {
    const std::uint8_t next = byteAt(at + index);
    if ((next & 0xC0u) != 0x80u) return std::nullopt;
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return std::nullopt;
  at += length;
  return codePoint;
}

}  // namespace

NickRule::Verdict NickRule::check(std::string_view utf8) {
  std::size_t codePoints = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> codePoint = nextCodePoint(utf8, at);
    if (!codePoint) return Verdict::NOT_UTF8;
    if (*codePoint == U',') return Verdict::COMMA;
    if (nicktext::showsNothing(*codePoint)) return Verdict::INVISIBLE_CHARACTER;
    if (++codePoints > MAX_CODE_POINTS) return Verdict::TOO_LONG;
  }
  // Without segmentation nothing can be counted: refused.
  const std::optional<std::size_t> visible = nicktext::visibleClusters(utf8);
  return visible && *visible >= MIN_VISIBLE ? Verdict::ACCEPTED : Verdict::TOO_SHORT;
}

}  // namespace protocol
