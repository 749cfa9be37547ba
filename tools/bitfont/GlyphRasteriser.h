#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

namespace bitfont {

// One character drawn white with a dark outline, straight-alpha ARGB, with its placement on a line.
struct GlyphImage {
  char32_t character = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  int xoffset = 0;   // from the pen to the image's left edge
  int yoffset = 0;   // from the line's top to the image's top edge
  int xadvance = 0;  // how far the pen moves on
};

// Renders characters of one face at one pixel size through FreeType. The outline is a stroke around the
// glyph's outer border, laid under the white fill, so the text reads on light and dark backgrounds alike.
class GlyphRasteriser {
 public:
  GlyphRasteriser(FT_Face face, int pixelSize, double outlineWidth, std::uint32_t outlineRgb);
  ~GlyphRasteriser();
  GlyphRasteriser(const GlyphRasteriser&) = delete;
  GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;

  // Nothing when the face has no glyph for the character.
  std::optional<GlyphImage> render(char32_t character, std::string& error) const;

  // Distance from a line's top to the baseline, and from one line's top to the next, outline included.
  int base() const;
  int lineHeight() const;

 private:
  FT_Face face;
  FT_Stroker stroker = nullptr;
  double outline;
  std::uint32_t outlineColour;
};

}  // namespace bitfont
