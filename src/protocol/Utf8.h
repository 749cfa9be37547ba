#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace protocol {

// Reads one code point of strict UTF-8 at `index` and moves past it; nothing, leaving `index` alone,
// for a sequence that is not text (a stray or missing continuation byte, an overlong form, a UTF-16
// surrogate, a value past U+10FFFF). The service and the game judge text by this one reading.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& index);

}  // namespace protocol
