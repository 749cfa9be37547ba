/*
 * Decodes one UTF-8 sequence: the lead byte sets the length, the continuation bytes fill in the
 * value, and the index moves only once everything has been checked.
 */
#include "protocol/Utf8.h"

namespace protocol {

// Reads text[index] at once, so index must be below text.size().
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& index) {
  const auto lead = static_cast<unsigned char>(text[index]);
  if (lead < 0x80) {
    ++index;
    return lead;
  }
  std::size_t extra = 0;
  // The least value that needs this length: bytes C0 80 decode to 0, below 0x80, and are refused.
  char32_t smallest = 0;
  char32_t codePoint = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    smallest = 0x80;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    smallest = 0x800;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    smallest = 0x10000;
    codePoint = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() - index <= extra) return std::nullopt;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto continuation = static_cast<unsigned char>(text[index + k]);
    if ((continuation & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (continuation & 0x3F);
  }
  // Overlong forms, UTF-16 surrogates and values past the last plane are not text.
  if (codePoint < smallest || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
    return std::nullopt;
  }
  index += extra + 1;
  return codePoint;
}

}  // namespace protocol
