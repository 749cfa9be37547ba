/*
 * Measures UTF-8 text through one shared walk, eachCharacter, which hands every decoded code point
 * to a small counting or testing lambda and passes over bytes that form none.
 */
#include "util/TextLength.h"

namespace {

// Calls visit with each character's code point; continuation bytes never start one.
template <typename Visit>
void eachCharacter(std::string_view utf8, Visit visit) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // 4 marks a byte that cannot lead a character: a stray continuation byte, or 0xF8 and above.
    std::size_t extra = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2 : (lead & 0xf8) == 0xf0 ? 3 : 4;
    if (extra == 4) {
      ++i;
      continue;
    }
    char32_t code = extra == 0 ? lead : extra == 1 ? (lead & 0x1f) : extra == 2 ? (lead & 0x0f) : (lead & 0x07);
    std::size_t k = 1;
    for (; k <= extra && i + k < utf8.size(); ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xc0) != 0x80) break;
      code = (code << 6) | (next & 0x3f);
    }
    // The sequence was cut short or broken. Only the lead is skipped, so the byte that broke it is
    // read afresh: E2 41 still counts the 41 as one character.
    if (k <= extra) {
      ++i;
      continue;
    }
    visit(code);
    i += extra + 1;
  }
}

}  // namespace

std::size_t TextLength::characters(std::string_view utf8) {
  std::size_t count = 0;
  eachCharacter(utf8, [&count](char32_t) { ++count; });
  return count;
}

std::size_t TextLength::units16(std::string_view utf8) {
  std::size_t count = 0;
  eachCharacter(utf8, [&count](char32_t code) { count += code >= 0x10000 ? 2 : 1; });
  return count;
}

// Tests decoded code points, not bytes: C2 85 is the control U+0085, while a lone 85 is skipped.
bool TextLength::hasControl(std::string_view utf8) {
  bool found = false;
  eachCharacter(utf8, [&found](char32_t code) { found = found || code < 0x20 || (code >= 0x7f && code <= 0x9f); });
  return found;
}
