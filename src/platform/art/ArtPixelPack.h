#pragma once
#include "platform/display/PixelPack.h"

namespace art {

// The pack of rasterised art: vector art flattens to long runs and repeated rows, so a pack is a small
// fraction of its pixels, and unpacking runs at memory speed. Where the build has no codec nothing is
// packed and the pixels stay as they are.
class ArtPixelPack final : public display::PixelPack {
 public:
  // Fast packing over a small ratio: art is packed on the rasteriser's workers, once per frame.
  static constexpr int LEVEL = 1;
  // The first guess at a pack's size: this fraction of the pixels' bytes, at least this many bytes.
  static constexpr std::size_t PACK_START_FRACTION = 8;
  static constexpr std::size_t PACK_START_BYTES = 4096;

  static const ArtPixelPack& get();
  static bool available();

  std::vector<std::uint8_t> pack(const std::vector<std::uint32_t>& pixels) const override;
  // The same pack, made straight from `height` rows of `width` pixels that lie `pitch` pixels apart
  // (a part of a larger bitmap), so no copy of the rows is made first. The pack is made in `scratch`,
  // which may be kept for the next one, and returned at its own size.
  std::vector<std::uint8_t> packRows(const std::uint32_t* first, std::size_t pitch, std::size_t width,
                                     std::size_t height, std::vector<std::uint8_t>& scratch) const;
  bool unpack(const std::vector<std::uint8_t>& packed, std::size_t count, std::vector<std::uint32_t>& pixels) const override;
};

}  // namespace art
