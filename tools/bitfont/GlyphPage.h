#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "GlyphRasteriser.h"

namespace bitfont {

// Where a glyph's image sits on the page.
struct Placement {
  int x = 0;
  int y = 0;
};

// All glyph images on one page: packed in shelves, tallest first, with a gap so that scaled text does
// not bleed a neighbour's pixels in.
class GlyphPage {
 public:
  static constexpr int WIDTH = 512;
  static constexpr int GAP = 2;

  // Nothing fits when a glyph is wider than the page; error says which.
  bool pack(const std::vector<GlyphImage>& glyphs, std::string& error);
  int width() const { return WIDTH; }
  int height() const { return pageHeight; }
  const Placement& placement(std::size_t glyph) const { return places.at(glyph); }

  // The page as a PNG; an empty result means success, else the reason.
  std::string writePng(const std::vector<GlyphImage>& glyphs, const std::filesystem::path& file) const;

 private:
  std::vector<Placement> places;
  int pageHeight = 0;
};

}  // namespace bitfont
