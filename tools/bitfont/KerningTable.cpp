/*
 * Finds the kerning of each ordered pair by shaping the two characters together and measuring how
 * far the second glyph moves from its unkerned place. The face must already have its pixel size,
 * since the HarfBuzz font takes its scale from the face when it is created. Pairs that round to no
 * movement are left out, so a missing entry means zero.
 */
#include "KerningTable.h"

#include <hb-ft.h>
#include <hb.h>

#include <cmath>

namespace bitfont {

std::map<std::pair<char32_t, char32_t>, int> KerningTable::measure(FT_Face face,
                                                                   const std::vector<char32_t>& characters) {
  std::map<std::pair<char32_t, char32_t>, int> pairs;
  hb_font_t* font = hb_ft_font_create_referenced(face);
  hb_ft_font_set_load_flags(font, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
  hb_buffer_t* buffer = hb_buffer_create();
  std::vector<hb_feature_t> features;
  for (const char* setting : {"kern", "-liga", "-clig", "-calt", "-dlig"}) {
    hb_feature_t feature;
    if (hb_feature_from_string(setting, -1, &feature)) features.push_back(feature);
  }
  for (char32_t first : characters) {
    const FT_UInt firstGlyph = FT_Get_Char_Index(face, first);
    for (char32_t second : characters) {
      const FT_UInt secondGlyph = FT_Get_Char_Index(face, second);
      const hb_codepoint_t text[2] = {first, second};
      // Clearing also resets direction, script and language, so they are set again for each pair.
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf32(buffer, text, 2, 0, 2);
      hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
      hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
      hb_buffer_set_language(buffer, hb_language_from_string("en", -1));
      hb_shape(font, buffer, features.data(), static_cast<unsigned>(features.size()));
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, nullptr);
      // A pair the shaper turned into other glyphs is not a plain kerning pair.
      if (count != 2 || info[0].codepoint != firstGlyph || info[1].codepoint != secondGlyph) continue;
      // Positions are in 1/64 pixel. A first advance shaped to 1216 instead of 1280 gives -1,
      // while a change of -30 rounds to 0 and is dropped.
      const hb_position_t plain = hb_font_get_glyph_h_advance(font, firstGlyph);
      const double shift = (position[0].x_advance - plain + position[1].x_offset) / 64.0;
      const int amount = static_cast<int>(std::lround(shift));
      if (amount != 0) pairs[{first, second}] = amount;
    }
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  return pairs;
}

}  // namespace bitfont
