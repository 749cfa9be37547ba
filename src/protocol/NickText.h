#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace protocol::nicktext {

// The two Unicode questions the nick rule asks, answered by whatever Unicode support the build has
// (the Unicode library natively, the browser's own tables in a page). Both backends must agree on
// every nick the rule's tests hold.

// True for a character that shows nothing or reorders text: control, format, private-use, surrogate,
// unassigned, line and paragraph separators, and default-ignorable characters other than variation
// selectors.
bool showsNothing(char32_t codePoint);

// The grapheme clusters of well-formed UTF-8 that hold something other than white space; nothing
// when the backend cannot segment text (the rule then refuses).
std::optional<std::size_t> visibleClusters(std::string_view utf8);

}  // namespace protocol::nicktext
