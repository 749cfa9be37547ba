/*
 * Draws single frames of an SVG with librsvg and Cairo and turns them into straight-alpha
 * textures. Both factories parse first and build the object only on success, so render can rely on
 * a loaded handle. render sizes a bitmap, draws one frame's layer into it, optionally narrows it
 * to the drawn box, converts the alpha and hands packed or plain pixels to a texture. Failures
 * return null with a reason in the caller's string. A scratch passed in supplies the bitmap's
 * memory, and the next render given it overwrites that.
 */
#include "platform/art/SvgRasteriser.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/art/ArtPixelPack.h"

namespace art {

struct SvgRasteriser::Handle {
  RsvgHandle* handle = nullptr;
  ~Handle() {
    if (handle) g_object_unref(handle);
  }
};

namespace {

// Takes over the error and frees it. The text is copied first because it belongs to the GError; a
// null error or message gives the fallback.
std::string takeMessage(GError* error, const char* fallback) {
  if (!error) return fallback;
  std::string message = error->message ? error->message : fallback;
  g_error_free(error);
  return message;
}

}  // namespace

SvgRasteriser::SvgRasteriser(std::unique_ptr<Handle> handle) : svg(std::move(handle)) {}
// Defined here because deleting the unique_ptr needs Handle complete, and the header only declares
// it.
SvgRasteriser::~SvgRasteriser() = default;

std::unique_ptr<SvgRasteriser> SvgRasteriser::open(const std::filesystem::path& file, std::string& error) {
  GError* failure = nullptr;
  // Making the GFile does no I/O, so a missing file shows up only as a failed load on the next
  // line.
  GFile* source = g_file_new_for_path(file.c_str());
  RsvgHandle* handle = rsvg_handle_new_from_gfile_sync(source, RSVG_HANDLE_FLAGS_NONE, nullptr, &failure);
  g_object_unref(source);
  if (!handle) {
    error = "the SVG library cannot read it: " + takeMessage(failure, "unknown error");
    return nullptr;
  }
  auto owned = std::make_unique<Handle>();
  owned->handle = handle;
  // Physical units resolve at 96 to the inch, so a length of 1in becomes 96 pixels.
  rsvg_handle_set_dpi(handle, 96);
  // The constructor is private, which make_unique cannot reach, hence the plain new.
  return std::unique_ptr<SvgRasteriser>(new SvgRasteriser(std::move(owned)));
}

std::unique_ptr<SvgRasteriser> SvgRasteriser::openText(const std::string& svg, const std::filesystem::path& file,
                                                       std::string& error) {
  GError* failure = nullptr;
  GFile* base = g_file_new_for_path(file.c_str());
  // The stream borrows the string's bytes (no destroy function); that works because the parse
  // finishes before this function returns.
  GInputStream* stream = g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr);
  RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &failure);
  g_object_unref(stream);
  g_object_unref(base);
  if (!handle) {
    error = "the SVG library cannot read it: " + takeMessage(failure, "unknown error");
    return nullptr;
  }
  auto owned = std::make_unique<Handle>();
  owned->handle = handle;
  rsvg_handle_set_dpi(handle, 96);
  return std::unique_ptr<SvgRasteriser>(new SvgRasteriser(std::move(owned)));
}

// Divides each colour by alpha, rounding to nearest through the added alpha / 2. With alpha 128 a
// stored 64 gives (64 * 255 + 64) / 128 = 128.
std::uint32_t SvgRasteriser::unpremultiply(std::uint32_t pixel) {
  std::uint32_t alpha = pixel >> 24;
  // Also keeps the division below from dividing by zero.
  if (alpha == 0) return 0;
  if (alpha == 0xff) return pixel;
  auto channel = [&](int shift) {
    std::uint32_t value = (pixel >> shift) & 0xff;
    std::uint32_t straight = (value * 0xff + alpha / 2) / alpha;
    // A colour larger than its alpha would pass 255 and spill into the next channel: 200 at alpha
    // 100 gives 510, held to 255.
    return (straight > 0xff ? 0xffu : straight) << shift;
  };
  return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

namespace {

// The smallest rectangle holding every pixel that is not fully transparent, grown by a margin and kept
// inside the bitmap; x0 == x1 when nothing is drawn.
struct Box {
  // Half-open: x1 and y1 lie one past the last kept column and row, so x1 - x0 is the width.
  int x0, y0, x1, y1;
};

// Starts from an inverted box that the first drawn row corrects. In a bitmap 10 wide, drawn
// columns 3 to 5 give x0 = 3 and x1 = 6, and a margin of 1 makes that 2 to 7.
Box opaqueBox(const unsigned char* data, int stride, int width, int height, int margin) {
  Box box{width, height, 0, 0};
  for (int row = 0; row < height; ++row) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    int first = -1, last = -1;
    for (int column = 0; column < width; ++column) {
      if (line[column] >> 24) {
        if (first < 0) first = column;
        last = column;
      }
    }
    if (first < 0) continue;
    box.x0 = std::min(box.x0, first);
    box.x1 = std::max(box.x1, last + 1);
    box.y0 = std::min(box.y0, row);
    box.y1 = row + 1;
  }
  // Tested before the margin is added, since growing an inverted box could make it look filled.
  if (box.x1 <= box.x0) return {0, 0, 0, 0};
  return {std::max(0, box.x0 - margin), std::max(0, box.y0 - margin), std::min(width, box.x1 + margin),
          std::min(height, box.y1 + margin)};
}

}  // namespace

display::TexturePtr SvgRasteriser::render(std::size_t frameNumber, const FrameSize& size, double documentWidth,
                                          double documentHeight, const Raster& raster, std::string& error,
                                          Scratch* scratch) const {
  const double scale = raster.scale > 0 ? raster.scale : 1;
  const int designWidth = size.pixelWidth();
  const int designHeight = size.pixelHeight();
  const int width = pixelSide(designWidth, scale);
  const int height = pixelSide(designHeight, scale);
  cairo_surface_t* surface = nullptr;
  // Cairo answers -1 for a width it cannot handle; the ordinary surface is then tried and its
  // status carries the reason.
  const int scratchStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (scratch && scratchStride > 0) {
    // Cleared to transparent, as a new image surface comes.
    const std::size_t words = static_cast<std::size_t>(scratchStride / 4) * static_cast<std::size_t>(height);
    // Kept while it is of the frame's order of size: several workers each holding the largest frame
    // they ever drew would add up to more than the drawing saves.
    if (scratch->bitmap.size() < words || scratch->bitmap.size() / SCRATCH_SLACK > words) {
      // A new vector comes zeroed and lets the old block go, where resize would keep its capacity.
      // With 1,000,000 words held, a frame of 250,000 reuses them and one of 249,999 does not.
      scratch->bitmap = std::vector<std::uint32_t>(words);
    } else {
      std::fill_n(scratch->bitmap.begin(), words, 0u);
    }
    // The surface borrows this memory, so the bitmap must not be resized or freed until the
    // surface is destroyed.
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(scratch->bitmap.data()),
                                                  CAIRO_FORMAT_ARGB32, width, height, scratchStride);
  } else {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  }
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot make a bitmap for it: ") + cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  cairo_scale(cr, scale, scale);
  // In design units, because the context is already scaled. A document without a size of its own
  // is laid out at the frame's size.
  const RsvgRectangle viewport{0, 0, documentWidth > 0 ? documentWidth : size.width,
                               documentHeight > 0 ? documentHeight : size.height};
  const std::string layer = "#" + ArtDocument::frameId(frameNumber);
  GError* failure = nullptr;
  // Draws only this element, but where it sits in the whole document, so the frame's position
  // there decides what lands in the bitmap.
  const bool drawn = rsvg_handle_render_layer(svg->handle, cr, layer.c_str(), &viewport, &failure);
  cairo_destroy(cr);
  if (!drawn) {
    error = ArtDocument::frameId(frameNumber) + " cannot be drawn: " + takeMessage(failure, "unknown error");
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo may hold back drawing; its pixels may be read directly only after a flush.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  Box box{0, 0, width, height};
  if (raster.trim) {
    box = opaqueBox(data, stride, width, height, TRIM_MARGIN);
    // A frame with nothing drawn keeps one transparent pixel, so it still has a size to draw at.
    if (box.x1 <= box.x0) box = {0, 0, std::min(1, width), std::min(1, height)};
  }
  const int keptWidth = box.x1 - box.x0;
  const int keptHeight = box.y1 - box.y0;
  // Where the kept pixels lie in design units: at scale 2, columns 10 to 50 become x = 5 and width
  // 20.
  const display::Rect content{static_cast<float>(box.x0 / scale), static_cast<float>(box.y0 / scale),
                              static_cast<float>(keptWidth / scale), static_cast<float>(keptHeight / scale)};
  if (raster.pack && ArtPixelPack::available()) {
    // Straight alpha in place, then packed from the bitmap's own rows.
    auto* bitmap = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    // Counted in pixels, not bytes: a stride of 400 is a pitch of 100.
    const auto pitch = static_cast<std::size_t>(stride) / sizeof(std::uint32_t);
    std::uint32_t* first = bitmap + static_cast<std::size_t>(box.y0) * pitch + static_cast<std::size_t>(box.x0);
    for (int row = 0; row < keptHeight; ++row) {
      std::uint32_t* line = first + static_cast<std::size_t>(row) * pitch;
      for (int column = 0; column < keptWidth; ++column) line[column] = unpremultiply(line[column]);
    }
    std::vector<std::uint8_t> ownPackScratch;
    auto packed = ArtPixelPack::get().packRows(first, pitch, static_cast<std::size_t>(keptWidth),
                                               static_cast<std::size_t>(keptHeight),
                                               scratch ? scratch->pack : ownPackScratch);
    // Released only after packRows has read the rows, and before the check so that both outcomes
    // free it.
    cairo_surface_destroy(surface);
    if (packed.empty()) {
      error = ArtDocument::frameId(frameNumber) + " cannot be packed";
      return nullptr;
    }
    return std::make_shared<display::Texture>(designWidth, designHeight, content, keptWidth, keptHeight, std::move(packed),
                                              ArtPixelPack::get());
  }
  // Rows are stored without padding here, so the source steps by stride and the output by
  // keptWidth.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(keptWidth) * static_cast<std::size_t>(keptHeight));
  for (int row = 0; row < keptHeight; ++row) {
    const auto* line =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row + box.y0) * stride) + box.x0;
    std::uint32_t* out = pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(keptWidth);
    for (int column = 0; column < keptWidth; ++column) out[column] = unpremultiply(line[column]);
  }
  cairo_surface_destroy(surface);
  return std::make_shared<display::Texture>(designWidth, designHeight, content, keptWidth, keptHeight, std::move(pixels));
}

}  // namespace art
