#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/art/ArtBuild.h"
#include "platform/art/ArtDocument.h"
#include "platform/display/Texture.h"

namespace art {

// One parsed art file that draws its frames into textures. A rasteriser belongs to the thread that
// opened it: the SVG library's handles must not be shared between threads, so every worker opens its own.
class SvgRasteriser {
 public:
  // Transparent pixels kept around trimmed content, so bilinear filtering fades its edge to nothing.
  static constexpr int TRIM_MARGIN = 1;
  // A worker's scratch bitmap is made again when a frame needs less than this fraction of it.
  static constexpr std::size_t SCRATCH_SLACK = 4;

  // Nothing when the SVG library cannot read the file; the reason is in error.
  static std::unique_ptr<SvgRasteriser> open(const std::filesystem::path& file, std::string& error);
  // SVG text that stands for the file (an excerpt of it); the file is where its references resolve.
  static std::unique_ptr<SvgRasteriser> openText(const std::string& svg, const std::filesystem::path& file,
                                                 std::string& error);
  ~SvgRasteriser();
  SvgRasteriser(const SvgRasteriser&) = delete;
  SvgRasteriser& operator=(const SvgRasteriser&) = delete;

  // How a frame becomes pixels: `scale` pixels per design unit; with `trim` the fully transparent
  // border is cut away (but for one transparent pixel, so filtering at the edge stays clean).
  // With `pack` the pixels are packed straight from the bitmap, never copied out whole.
  struct Raster {
    double scale = 1;
    bool trim = false;
    bool pack = false;
  };

  // Memory a worker draws and packs its frames in, kept from one frame to the next. A fresh bitmap for
  // every frame of a large window comes from the system page by page and goes back the same way, and
  // with several workers drawing that costs about as much as the drawing. One per thread.
  struct Scratch {
    std::vector<std::uint32_t> bitmap;
    std::vector<std::uint8_t> pack;
  };

  // Frame frameNumber (from 1) into a transparent bitmap of the frame's size (rounded up to whole design
  // units) times the scale, the document's origin at its top-left corner: art left of or above the origin
  // is cut off. The document is laid out at its own size, so at scale 1 one design unit is one pixel.
  // Nothing on failure, the reason in error.
  display::TexturePtr render(std::size_t frameNumber, const FrameSize& size, double documentWidth,
                             double documentHeight, std::string& error) const {
    return render(frameNumber, size, documentWidth, documentHeight, Raster{}, error);
  }
  display::TexturePtr render(std::size_t frameNumber, const FrameSize& size, double documentWidth,
                             double documentHeight, const Raster& raster, std::string& error,
                             Scratch* scratch = nullptr) const;
  // The bitmap side of a design length at a scale; never 0 for a frame that has a size.
  static int pixelSide(int designSide, double scale) { return art::pixelSide(designSide, scale); }

  // Cairo keeps premultiplied ARGB; textures keep straight alpha.
  static std::uint32_t unpremultiply(std::uint32_t premultiplied);

 private:
  struct Handle;
  explicit SvgRasteriser(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> svg;
};

}  // namespace art
