/*
 * Checks the text by hand before a stream converts it. The words for infinity and NaN are answered
 * directly; other text must pass a test of its characters, and the stream must then use up all of
 * it. Both public functions share one template, so float and double differ just in their range and
 * rounding.
 */
#include "platform/system/DecimalText.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace platform {

namespace {

bool sameLetters(std::string_view text, std::string_view lowerName) {
  return std::equal(text.begin(), text.end(), lowerName.begin(), lowerName.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

template <typename Number>
std::optional<Number> parseDecimal(std::string_view text) {
  std::string_view magnitude = text;
  const bool negative = !magnitude.empty() && magnitude.front() == '-';
  if (negative) magnitude.remove_prefix(1);
  if (magnitude.empty()) return std::nullopt;
  if (sameLetters(magnitude, "inf") || sameLetters(magnitude, "infinity")) {
    const Number infinity = std::numeric_limits<Number>::infinity();
    return negative ? -infinity : infinity;
  }
  if (sameLetters(magnitude, "nan")) return std::numeric_limits<Number>::quiet_NaN();
  // Only the characters a decimal number is made of; this also keeps out signs, spaces and the hex
  // prefix the stream would otherwise read differently.
  const bool plain = std::all_of(magnitude.begin(), magnitude.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
  });
  const char first = magnitude.front();
  // "--5" and "e5" pass the character test, but what follows the optional minus must start with a
  // digit or a point, so both are refused here.
  if (!plain || !(std::isdigit(static_cast<unsigned char>(first)) || first == '.')) return std::nullopt;

  // The stream gets the whole text, minus included, so it applies the sign itself.
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  Number value{};
  in >> std::noskipws >> value;
  // "1.5.2" gets this far, but the stream stops after 1.5 and the leftover refuses it. fail() has
  // to be asked first, since peek() on a stream already at its end sets the fail bit.
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<float> parseDecimalFloat(std::string_view text) { return parseDecimal<float>(text); }
std::optional<double> parseDecimalDouble(std::string_view text) { return parseDecimal<double>(text); }

}  // namespace platform
