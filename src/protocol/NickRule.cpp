#include "NickRule.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

namespace protocol {

namespace {

bool showsNothing(UChar32 codePoint) {
  switch (u_charType(codePoint)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    default:
      break;
  }
  // Variation selectors only pick a glyph for the character before them; the other ignorable
  // characters (fillers, invisible operators, tag characters) make an empty-looking nick.
  return u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) &&
         !u_hasBinaryProperty(codePoint, UCHAR_VARIATION_SELECTOR);
}

// Creating a break iterator loads rule data; each thread keeps one.
icu::BreakIterator* characterBreaks() {
  thread_local std::unique_ptr<icu::BreakIterator> breaks = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return breaks.get();
}

}  // namespace

NickRule::Verdict NickRule::check(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) return Verdict::TOO_LONG;
  std::size_t codePoints = 0;
  for (std::int32_t at = 0; at < length;) {
    UChar32 codePoint = 0;
    U8_NEXT(bytes, at, length, codePoint);
    if (codePoint < 0) return Verdict::NOT_UTF8;
    if (codePoint == U',') return Verdict::COMMA;
    if (showsNothing(codePoint)) return Verdict::INVISIBLE_CHARACTER;
    if (++codePoints > MAX_CODE_POINTS) return Verdict::TOO_LONG;
  }

  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), length));
  icu::BreakIterator* breaks = characterBreaks();
  if (!breaks) return Verdict::TOO_SHORT;  // without the rule data nothing can be counted: refuse
  breaks->setText(text);
  std::size_t visible = 0;
  for (std::int32_t start = breaks->first(), end = breaks->next(); end != icu::BreakIterator::DONE;
       start = end, end = breaks->next()) {
    bool blank = true;
    for (std::int32_t at = start; at < end && blank;) {
      const UChar32 codePoint = text.char32At(at);
      blank = u_isUWhiteSpace(codePoint) != 0;
      at += U16_LENGTH(codePoint);
    }
    if (!blank) ++visible;
  }
  return visible >= MIN_VISIBLE ? Verdict::ACCEPTED : Verdict::TOO_SHORT;
}

}  // namespace protocol
