/*
 * Turns a character into an outlined image by rendering its glyph twice, once plain and once grown
 * by the stroker, and blending the two coverage maps pixel by pixel. The constructor sets the
 * pixel size on the face itself, so later users of that face see the same size. The line metrics
 * and each image's offsets and advance include the outline, which keeps them consistent with one
 * another. The face and its library must outlive the object, whose stroker belongs to that
 * library.
 */
#include "GlyphRasteriser.h"

#include FT_GLYPH_H

#include <algorithm>
#include <cmath>

namespace bitfont {

namespace {

// Embedded bitmaps are refused because the stroker needs a vector outline. KerningTable loads with
// the same flags, so its advances are hinted alike.
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;

struct Coverage {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> alpha;
  std::uint8_t at(int x, int y) const {
    // Outside the bitmap counts as uncovered, so render can probe the smaller fill with
    // coordinates of the larger border box.
    if (x < 0 || y < 0 || x >= width || y >= rows) return 0;
    return alpha[static_cast<std::size_t>(y) * width + x];
  }
};

// Rasterises a glyph (taking ownership) into 8-bit coverage.
bool toCoverage(FT_Glyph glyph, Coverage& out) {
  // The last argument frees the vector glyph once the bitmap replaces it; on failure the original
  // is still there and is freed below.
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(glyph);
    return false;
  }
  auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
  const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
  out.left = bitmapGlyph->left;
  out.top = bitmapGlyph->top;
  out.width = static_cast<int>(bitmap.width);
  out.rows = static_cast<int>(bitmap.rows);
  out.alpha.resize(static_cast<std::size_t>(out.width) * out.rows);
  for (int y = 0; y < out.rows; ++y) {
    // Rows in the bitmap are pitch bytes apart, which may be more than the width; the copy packs
    // them tightly, as at() expects.
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::copy_n(line, out.width, out.alpha.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }
  FT_Done_Glyph(glyph);
  return true;
}

}  // namespace

GlyphRasteriser::GlyphRasteriser(FT_Face fontFace, int pixelSize, double outlineWidth, std::uint32_t outlineRgb)
    : face(fontFace), outline(outlineWidth), outlineColour(outlineRgb & 0xffffff) {
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  FT_Stroker_New(face->glyph->library, &stroker);
  // The radius is in 1/64 pixel: an outline of 2.5 becomes 160.
  FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(outline * 64)), FT_STROKER_LINECAP_ROUND,
                 FT_STROKER_LINEJOIN_ROUND, 0);
}

GlyphRasteriser::~GlyphRasteriser() {
  if (stroker) FT_Stroker_Done(stroker);
}

int GlyphRasteriser::base() const {
  return static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0 + outline));
}

int GlyphRasteriser::lineHeight() const {
  return static_cast<int>(std::ceil(face->size->metrics.height / 64.0 + 2 * outline));
}

std::optional<GlyphImage> GlyphRasteriser::render(char32_t character, std::string& error) const {
  FT_UInt index = FT_Get_Char_Index(face, character);
  // No result with error left untouched means the face lacks the character; a real failure also
  // sets error.
  if (index == 0) return std::nullopt;
  if (FT_Load_Glyph(face, index, LOAD_FLAGS) != 0) {
    error = "cannot load the glyph of U+" + std::to_string(static_cast<unsigned>(character));
    return std::nullopt;
  }
  GlyphImage image;
  image.character = character;
  // The outline is added once: an advance of 1152 / 64 = 18 with an outline of 2.5 gives 20.5,
  // rounded to 21.
  image.xadvance = static_cast<int>(std::lround(face->glyph->advance.x / 64.0 + outline));
  if (face->glyph->outline.n_points == 0) return image;  // a space: nothing to draw, only an advance

  FT_Glyph fillGlyph = nullptr;
  FT_Glyph borderGlyph = nullptr;
  if (FT_Get_Glyph(face->glyph, &fillGlyph) != 0 || FT_Glyph_Copy(fillGlyph, &borderGlyph) != 0 ||
      FT_Glyph_StrokeBorder(&borderGlyph, stroker, 0, 1) != 0) {
    error = "cannot outline the glyph of U+" + std::to_string(static_cast<unsigned>(character));
    if (fillGlyph) FT_Done_Glyph(fillGlyph);
    if (borderGlyph) FT_Done_Glyph(borderGlyph);
    return std::nullopt;
  }
  Coverage fill, border;
  if (!toCoverage(fillGlyph, fill) || !toCoverage(borderGlyph, border)) {
    error = "cannot render the glyph of U+" + std::to_string(static_cast<unsigned>(character));
    return std::nullopt;
  }

  // The outlined glyph covers the plain one, so its box is the image's box.
  image.width = border.width;
  image.height = border.rows;
  image.xoffset = border.left;
  image.yoffset = base() - border.top;
  image.argb.resize(static_cast<std::size_t>(image.width) * image.height);
  // Offset of the fill inside the border box. Tops count upwards from the baseline, so a border
  // top of 24 and a fill top of 21 put the fill 3 rows down.
  const int dx = fill.left - border.left;
  const int dy = border.top - fill.top;
  const double outR = (outlineColour >> 16) & 0xff, outG = (outlineColour >> 8) & 0xff, outB = outlineColour & 0xff;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double f = fill.at(x - dx, y - dy) / 255.0;
      const double b = border.at(x, y) / 255.0;
      const double a = f + b * (1 - f);  // white fill over the dark outline
      std::uint32_t pixel = 0;
      if (a > 0) {
        // Dividing by a gives straight alpha, which writePng premultiplies later. With f = 0.4, b
        // = 1 and a dark channel of 42 the result is 102 + 25.2, rounded to 127.
        auto mix = [&](double dark) { return static_cast<std::uint32_t>(std::lround((255 * f + dark * b * (1 - f)) / a)); };
        pixel = (static_cast<std::uint32_t>(std::lround(a * 255)) << 24) | (mix(outR) << 16) | (mix(outG) << 8) | mix(outB);
      }
      image.argb[static_cast<std::size_t>(y) * image.width + x] = pixel;
    }
  }
  return image;
}

}  // namespace bitfont
