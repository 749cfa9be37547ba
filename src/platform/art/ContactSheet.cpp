/*
 * Draws sections of texture frames onto one tall PNG, with titles, labels and a checkerboard
 * behind each frame. write works in two passes: the first places every title and cell and so finds
 * the sheet's height, and the second draws them with cairo at those positions. Frames and text
 * both end in drawTexture, which converts straight-alpha pixels to the form cairo expects. The
 * cells only borrow their textures, so the sections' frames must stay alive and unchanged until
 * write returns.
 */
#include "platform/art/ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr std::uint32_t INK = 0xff2a2140;
constexpr std::uint32_t SHEET_BACKGROUND = 0xfff4f1ea;

struct Colour {
  double r, g, b, a;
};

// Splits packed ARGB into the 0 to 1 range cairo takes: 0xff2a2140 has red 0x2a = 42, which
// becomes about 0.165.
Colour colourOf(std::uint32_t argb) {
  return {((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0, (argb >> 24) / 255.0};
}

// Draws the source rectangle of a texture (straight alpha, tinted by multiplying) into a destination
// rectangle of the sheet.
void drawTexture(cairo_t* cr, const display::Texture& texture, const display::Rect& source,
                 const display::Rect& destination, std::uint32_t tint) {
  const int sx = std::max(0, static_cast<int>(source.x));
  const int sy = std::max(0, static_cast<int>(source.y));
  const int w = std::min(texture.pixelWidth() - sx, static_cast<int>(source.width));
  const int h = std::min(texture.pixelHeight() - sy, static_cast<int>(source.height));
  // An empty source has no pixels to show, and a zero-sized destination would make the scale below
  // zero, which cairo treats as an error that stops all later drawing on the context.
  if (w <= 0 || h <= 0 || destination.width == 0 || destination.height == 0) return;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const std::uint32_t tr = (tint >> 16) & 0xff, tg = (tint >> 8) & 0xff, tb = tint & 0xff;
  for (int y = 0; y < h; ++y) {
    // Rows are found through the stride, because cairo may pad each row beyond w pixels.
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = texture.pixelAt(sx + x, sy + y);
      const std::uint32_t a = p >> 24;
      // Tints first, then multiplies by alpha, since cairo's ARGB32 wants premultiplied colour.
      // With a channel of 200, a tint of 128 and an alpha of 128: 200 * 128 / 255 is 100, and (100
      // * 128 + 127) / 255 is 50. The tint's own alpha is not used.
      auto channel = [&](int shift, std::uint32_t t) { return ((((p >> shift) & 0xff) * t / 255) * a + 127) / 255; };
      out[x] = (a << 24) | (channel(16, tr) << 16) | (channel(8, tg) << 8) | channel(0, tb);
    }
  }
  // Cairo must be told that the pixels were written directly, or it may draw from older cached
  // contents.
  cairo_surface_mark_dirty(image);
  cairo_save(cr);
  // The clip keeps smoothed edges from spilling outside the destination. It is set before the
  // transform, while coordinates are still those of the sheet.
  cairo_rectangle(cr, destination.x, destination.y, destination.width, destination.height);
  cairo_clip(cr);
  cairo_translate(cr, destination.x, destination.y);
  cairo_scale(cr, destination.width / static_cast<float>(w), destination.height / static_cast<float>(h));
  cairo_set_source_surface(cr, image, 0, 0);
  // The filter belongs to the source pattern, so it can only be set once the surface has become
  // the source.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

// Text in the game's own font, shrunk to fit maxWidth.
void drawText(cairo_t* cr, display::Font* font, const std::string& text, float size, float x, float y,
              float maxWidth) {
  // Without a font the sheet is still drawn, just without titles and labels.
  if (!font) return;
  display::TextLayout layout = font->layout(text, size, INK, 0);
  // Text is only ever shrunk, and in both directions so that letters keep their shape: a layout
  // 300 wide in a space of 200 is drawn at two thirds of its size.
  const float fit = layout.width > maxWidth && layout.width > 0 ? maxWidth / layout.width : 1.0f;
  for (const auto& quad : layout.quads) {
    if (!quad.texture) continue;
    const auto& d = quad.destination;
    drawTexture(cr, *quad.texture, quad.source, {x + d.x * fit, y + d.y * fit, d.width * fit, d.height * fit}, quad.tint);
  }
}

// Holds everything the drawing pass needs for one frame. `width` is the drawn frame and
// `cellWidth` the space reserved for it, which may be wider so that the label of a narrow frame
// has room.
struct Cell {
  const display::Texture* texture;
  std::string label;
  double x, y, width, height;  // the frame's place on the sheet
  double cellWidth;
};

struct Title {
  std::string text;
  double y;
};

}  // namespace

// Counts entries, including null textures that write leaves out, so it can exceed the number of
// frames drawn.
std::size_t ContactSheet::frameCount() const {
  std::size_t total = 0;
  for (const auto& section : sections) total += section.frames ? section.frames->size() : 0;
  return total;
}

std::string ContactSheet::write(const std::filesystem::path& file) const {
  // Lay everything out first: the sheet is as tall as its contents.
  std::vector<Title> titles;
  std::vector<Cell> cells;
  double y = MARGIN;
  for (const auto& section : sections) {
    titles.push_back({section.title, y});
    y += TITLE_HEIGHT;
    double x = MARGIN;
    double rowHeight = 0;
    const std::size_t count = section.frames ? section.frames->size() : 0;
    for (std::size_t entry = 0; entry < count; ++entry) {
      const display::TexturePtr& texture = (*section.frames)[entry];
      // A missing frame takes no space, but the label uses the entry's index, so the remaining
      // frames keep their true numbers.
      if (!texture) continue;
      // One factor for both sides keeps the proportions, and the 1.0 prevents enlarging: a frame
      // twice as wide as CELL_MAX_WIDTH, with a height that fits, is halved. Sizes below 1 are
      // raised to avoid dividing by zero.
      const double fit = std::min({1.0, static_cast<double>(CELL_MAX_WIDTH) / std::max(1, texture->width()),
                                   static_cast<double>(CELL_MAX_HEIGHT) / std::max(1, texture->height())});
      const double width = texture->width() * fit;
      const double height = texture->height() * fit;
      const double cellWidth = std::max<double>(CELL_MIN_WIDTH, width);
      // Wraps to a new row when the cell would cross the right margin. The first cell of a row is
      // always accepted, so a cell wider than the sheet cannot cause an empty row.
      if (x > MARGIN && x + cellWidth > SHEET_WIDTH - MARGIN) {
        x = MARGIN;
        y += rowHeight + LABEL_HEIGHT + CELL_GAP;
        rowHeight = 0;
      }
      cells.push_back({texture.get(), section.symbol + " " + std::to_string(entry), x, y, width, height, cellWidth});
      x += cellWidth + CELL_GAP;
      rowHeight = std::max(rowHeight, height);
    }
    // Closes the section's last row and adds a double gap. A section without frames still takes
    // its title and this space.
    y += rowHeight + LABEL_HEIGHT + CELL_GAP * 2;
  }
  const int sheetHeight = static_cast<int>(std::ceil(y + MARGIN));

  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SHEET_WIDTH, sheetHeight);
  // Cairo returns an error surface rather than null, for example when the sheet is too tall for
  // it, so the status must be checked before drawing.
  if (cairo_surface_status(sheet) != CAIRO_STATUS_SUCCESS) {
    std::string reason = cairo_status_to_string(cairo_surface_status(sheet));
    cairo_surface_destroy(sheet);
    return "cannot make a " + std::to_string(SHEET_WIDTH) + " x " + std::to_string(sheetHeight) + " sheet: " + reason;
  }
  cairo_t* cr = cairo_create(sheet);
  Colour background = colourOf(SHEET_BACKGROUND);
  cairo_set_source_rgba(cr, background.r, background.g, background.b, 1);
  cairo_paint(cr);

  // A checkerboard behind each frame shows what is transparent.
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, CHECKER * 2, CHECKER * 2);
  cairo_t* tc = cairo_create(tile);
  cairo_set_source_rgb(tc, 1, 1, 1);
  cairo_paint(tc);
  cairo_set_source_rgb(tc, 0.85, 0.85, 0.87);
  // Two squares on a diagonal of a tile two squares wide are enough: repeated in both directions
  // they form the full board.
  cairo_rectangle(tc, 0, 0, CHECKER, CHECKER);
  cairo_rectangle(tc, CHECKER, CHECKER, CHECKER, CHECKER);
  cairo_fill(tc);
  cairo_destroy(tc);
  cairo_pattern_t* checker = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(checker, CAIRO_EXTEND_REPEAT);

  Colour ink = colourOf(INK);
  for (const auto& title : titles) {
    cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, 0.25);
    cairo_rectangle(cr, MARGIN, title.y + TITLE_HEIGHT - 5, SHEET_WIDTH - 2 * MARGIN, 1);
    cairo_fill(cr);
    drawText(cr, font, title.text, TITLE_SIZE, MARGIN, static_cast<float>(title.y), SHEET_WIDTH - 2 * MARGIN);
  }
  for (const auto& cell : cells) {
    cairo_set_source(cr, checker);
    cairo_rectangle(cr, cell.x, cell.y, cell.width, cell.height);
    cairo_fill(cr);
    // The cell shows the whole design rectangle; the pixels cover only its trimmed content.
    const display::Texture& texture = *cell.texture;
    const display::Rect content = texture.content();
    // Scales design units to the cell. For a texture 100 wide in a cell 50 wide the factor is 0.5,
    // so content starting at 20 and 60 wide is drawn 10 from the cell's left edge and 30 wide. A
    // zero design size gives 0, and drawTexture then draws nothing.
    const double fitX = texture.width() > 0 ? cell.width / static_cast<double>(texture.width()) : 0;
    const double fitY = texture.height() > 0 ? cell.height / static_cast<double>(texture.height()) : 0;
    drawTexture(cr, texture, {0, 0, static_cast<float>(texture.pixelWidth()), static_cast<float>(texture.pixelHeight())},
                {static_cast<float>(cell.x + content.x * fitX), static_cast<float>(cell.y + content.y * fitY),
                 static_cast<float>(content.width * fitX), static_cast<float>(content.height * fitY)},
                0xffffffff);
    cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, 0.5);
    cairo_set_line_width(cr, 1);
    // The half-pixel offset puts the one-pixel line just outside the frame, so it covers none of
    // the art: for a cell at x = 10 the left line runs from 9 to 10.
    cairo_rectangle(cr, cell.x - 0.5, cell.y - 0.5, cell.width + 1, cell.height + 1);
    cairo_stroke(cr);
    drawText(cr, font, cell.label, LABEL_SIZE, static_cast<float>(cell.x), static_cast<float>(cell.y + cell.height + 2),
             static_cast<float>(cell.cellWidth));
  }
  cairo_pattern_destroy(checker);
  cairo_surface_destroy(tile);
  cairo_destroy(cr);
  // The drawing context is released first, so the surface is complete when it is written. An empty
  // string means success; otherwise the result is cairo's reason.
  cairo_status_t status = cairo_surface_write_to_png(sheet, file.c_str());
  cairo_surface_destroy(sheet);
  if (status != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(status);
  return {};
}

}  // namespace art
