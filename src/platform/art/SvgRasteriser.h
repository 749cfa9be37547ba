#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/art/ArtDocument.h"
#include "platform/display/Texture.h"

namespace art {

// One parsed art file that draws its frames into textures. A rasteriser belongs to the thread that
// opened it: the SVG library's handles must not be shared between threads, so every worker opens its own.
class SvgRasteriser {
 public:
  // Nothing when the SVG library cannot read the file; the reason is in error.
  static std::unique_ptr<SvgRasteriser> open(const std::filesystem::path& file, std::string& error);
  // SVG text that stands for the file (an excerpt of it); the file is where its references resolve.
  static std::unique_ptr<SvgRasteriser> openText(const std::string& svg, const std::filesystem::path& file,
                                                 std::string& error);
  ~SvgRasteriser();
  SvgRasteriser(const SvgRasteriser&) = delete;
  SvgRasteriser& operator=(const SvgRasteriser&) = delete;

  // Frame frameNumber (from 1) at scale 1 into a transparent bitmap of the frame's size rounded up, the
  // document's origin at its top-left corner: art left of or above the origin is cut off. The document
  // is laid out at its own size, so one design unit is one pixel. Nothing on failure, the reason in error.
  display::TexturePtr render(std::size_t frameNumber, const FrameSize& size, double documentWidth,
                             double documentHeight, std::string& error) const;

  // Cairo keeps premultiplied ARGB; textures keep straight alpha.
  static std::uint32_t unpremultiply(std::uint32_t premultiplied);

 private:
  struct Handle;
  explicit SvgRasteriser(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> svg;
};

}  // namespace art
