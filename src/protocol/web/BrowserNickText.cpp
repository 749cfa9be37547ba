// The nick rule's Unicode answers from the browser's own tables: the regular expressions' Unicode
// property classes and the grapheme segmenter, so the page needs no Unicode library of its own.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "protocol/NickText.h"

// The bodies pass through the preprocessor, which does not keep a backslash reliably: the patterns'
// backslash is made from its character code.
// clang-format off
EM_JS(int, quib_nick_shows_nothing, (std::uint32_t codePoint), {
  const property = (name) => String.fromCharCode(92) + "p{" + name + "}";
  const rules = Module.quibNickRules || (Module.quibNickRules = {
    hidden: new RegExp("^[" + ["Cc", "Cf", "Co", "Cs", "Cn", "Zl", "Zp"].map(property).join("") + "]$", "u"),
    ignorable: new RegExp("^" + property("Default_Ignorable_Code_Point") + "$", "u"),
    selector: new RegExp("^" + property("Variation_Selector") + "$", "u")
  });
  const text = String.fromCodePoint(codePoint);
  if (rules.hidden.test(text)) return 1;
  return rules.ignorable.test(text) && !rules.selector.test(text) ? 1 : 0;
});

// -1: the browser has no grapheme segmenter.
EM_JS(int, quib_nick_visible_clusters, (const char* utf8, std::uint32_t length), {
  if (typeof Intl === 'undefined' || typeof Intl.Segmenter !== 'function') return -1;
  const segmenter = Module.quibGraphemes || (Module.quibGraphemes = new Intl.Segmenter(undefined, {granularity: 'grapheme'}));
  const blank = new RegExp("^" + String.fromCharCode(92) + "p{White_Space}*$", "u");
  let visible = 0;
  for (const piece of segmenter.segment(UTF8ToString(utf8, length))) {
    if (!blank.test(piece.segment)) ++visible;
  }
  return visible;
});
// clang-format on

namespace protocol::nicktext {

bool showsNothing(char32_t codePoint) { return quib_nick_shows_nothing(static_cast<std::uint32_t>(codePoint)) != 0; }

std::optional<std::size_t> visibleClusters(std::string_view utf8) {
  // Well-formed text only reaches here; an inner NUL was refused before (a control character).
  std::string copy(utf8);
  const int visible = quib_nick_visible_clusters(copy.c_str(), static_cast<std::uint32_t>(copy.size()));
  if (visible < 0) return std::nullopt;
  return static_cast<std::size_t>(visible);
}

}  // namespace protocol::nicktext
