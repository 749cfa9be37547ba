#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace display {

// A lossless, compact form of a bitmap that is kept but seldom read: vector art flattens to long
// runs and repeated rows, so the pack is a small fraction of the pixels it holds, and unpacking runs
// at memory speed. Where the build has no codec, nothing is packed and the pixels stay as they are.
class PixelPack {
 public:
  // Fast packing over a small ratio: art is packed on the rasteriser's workers, once per frame.
  static constexpr int LEVEL = 1;

  static bool available();
  // The packed bytes, or nothing when there is no codec or packing failed (the caller keeps the pixels).
  static std::vector<std::uint8_t> pack(const std::vector<std::uint32_t>& pixels);
  // Fills `pixels` (resized to `count`) from a pack made of `count` pixels; false if the pack is damaged.
  static bool unpack(const std::vector<std::uint8_t>& packed, std::size_t count, std::vector<std::uint32_t>& pixels);
};

}  // namespace display
