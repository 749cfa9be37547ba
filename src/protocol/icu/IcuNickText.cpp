// The nick rule's Unicode answers from the Unicode library (native builds and the service).
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>

#include "protocol/NickText.h"

namespace protocol::nicktext {

namespace {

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

bool showsNothing(char32_t codePoint) {
  const auto point = static_cast<UChar32>(codePoint);
  switch (u_charType(point)) {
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
  return u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) &&
         !u_hasBinaryProperty(point, UCHAR_VARIATION_SELECTOR);
}

std::optional<std::size_t> visibleClusters(std::string_view utf8) {
  icu::BreakIterator* breaks = characterBreaks();
  if (!breaks) return std::nullopt;
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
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
  return visible;
}

}  // namespace protocol::nicktext
