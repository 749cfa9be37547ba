/*
 * Scans a nick's code points in one pass, returning at the first fault, and segments only a text
 * that passed the whole scan.
 */
#include "NickRule.h"

#include "NickText.h"
#include "Utf8.h"

namespace protocol {

NickRule::Verdict NickRule::check(std::string_view utf8) {
  std::size_t codePoints = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> codePoint = nextCodePoint(utf8, at);
    if (!codePoint) return Verdict::NOT_UTF8;
    if (*codePoint == U',') return Verdict::COMMA;
    if (nicktext::showsNothing(*codePoint)) return Verdict::INVISIBLE_CHARACTER;
    // Counted before comparing, so a 20th code point passes and a 21st ends the scan.
    if (++codePoints > MAX_CODE_POINTS) return Verdict::TOO_LONG;
  }
  // Without segmentation nothing can be counted: refused.
  const std::optional<std::size_t> visible = nicktext::visibleClusters(utf8);
  return visible && *visible >= MIN_VISIBLE ? Verdict::ACCEPTED : Verdict::TOO_SHORT;
}

}  // namespace protocol
