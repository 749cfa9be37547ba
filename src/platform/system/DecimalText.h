#pragma once
#include <optional>
#include <string_view>

namespace platform {

// Reads a whole text as a decimal number the way the file formats write them: optional '-', digits,
// an optional fraction and exponent, or inf/infinity/nan; nothing before or after, no '+', no
// leading spaces, no hexadecimal. Independent of the process locale. Out of range gives nothing.
// (Written out because not every standard library this game builds with has the floating-point
// overloads of std::from_chars.)
std::optional<float> parseDecimalFloat(std::string_view text);
std::optional<double> parseDecimalDouble(std::string_view text);

}  // namespace platform
