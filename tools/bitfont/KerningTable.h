#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <utility>
#include <vector>

namespace bitfont {

// Pair kerning in whole pixels at the face's current size. The face keeps its kerning in its OpenType
// positioning table, which FreeType alone does not read, so each pair is shaped with HarfBuzz (kerning on,
// ligatures and alternates off) and compared with the glyphs' own advances.
class KerningTable {
 public:
  static std::map<std::pair<char32_t, char32_t>, int> measure(FT_Face face, const std::vector<char32_t>& characters);
};

}  // namespace bitfont
