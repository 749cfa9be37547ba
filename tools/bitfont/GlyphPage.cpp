/*
 * Lays glyph images out on a page of fixed width and writes that page as a PNG. pack has to
 * succeed first, because it fills the placements and the page height that writePng reads. Glyphs
 * and placements are matched by index, so both calls need the same list in the same order.
 */
#include "GlyphPage.h"

#include <cairo.h>

#include <algorithm>
#include <numeric>

namespace bitfont {

bool GlyphPage::pack(const std::vector<GlyphImage>& glyphs, std::string& error) {
  std::vector<std::size_t> order(glyphs.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return glyphs[a].height > glyphs[b].height; });
  places.assign(glyphs.size(), {});
  int x = GAP, y = GAP, shelf = 0;
  for (std::size_t index : order) {
    const GlyphImage& glyph = glyphs[index];
    // An empty image, such as a space, takes no room and keeps the placement 0, 0 set by the reset
    // above.
    if (glyph.width == 0 || glyph.height == 0) continue;
    if (glyph.width + 2 * GAP > WIDTH) {
      error = "the glyph of U+" + std::to_string(static_cast<unsigned>(glyph.character)) + " is wider than the page";
      return false;
    }
    // A glyph 100 wide still fits at x = 410, as 410 + 100 + 2 is 512; from 411 on it starts a new
    // shelf.
    if (x + glyph.width + GAP > WIDTH) {
      x = GAP;
      y += shelf + GAP;
      shelf = 0;
    }
    places[index] = {x, y};
    x += glyph.width + GAP;
    shelf = std::max(shelf, glyph.height);
  }
  const int used = y + shelf + GAP;
  // Rounds up to a power of two: 300 used rows give a page 512 high.
  pageHeight = 1;
  while (pageHeight < used) pageHeight *= 2;
  return true;
}

std::string GlyphPage::writePng(const std::vector<GlyphImage>& glyphs, const std::filesystem::path& file) const {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, pageHeight);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return "cannot make the page bitmap";
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::size_t index = 0; index < glyphs.size(); ++index) {
    const GlyphImage& glyph = glyphs[index];
    const Placement& at = places[index];
    for (int y = 0; y < glyph.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(at.y + y) * stride) + at.x;
      for (int x = 0; x < glyph.width; ++x) {
        // Cairo keeps premultiplied pixels; the PNG it writes is straight again.
        const std::uint32_t p = glyph.argb[static_cast<std::size_t>(y) * glyph.width + x];
        const std::uint32_t a = p >> 24;
        // Rounds to the nearest value: a channel of 200 at alpha 128 becomes (25600 + 127) / 255 =
        // 100.
        auto pre = [&](int shift) { return ((((p >> shift) & 0xff) * a + 127) / 255) << shift; };
        row[x] = (a << 24) | pre(16) | pre(8) | pre(0);
      }
    }
  }
  cairo_surface_mark_dirty(surface);
  cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  return status == CAIRO_STATUS_SUCCESS ? std::string() : cairo_status_to_string(status);
}

}  // namespace bitfont
