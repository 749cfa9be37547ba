#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace display {

// A lossless, compact form for bitmaps that are kept but seldom read. The scene graph only stores
// packs; the platform part that makes the pixels brings the codec, which lives as long as the program.
class PixelPack {
 public:
  virtual ~PixelPack() = default;
  // The packed bytes, or nothing when packing is not possible (the caller keeps the pixels as they are).
  virtual std::vector<std::uint8_t> pack(const std::vector<std::uint32_t>& pixels) const = 0;
  // Fills `pixels` (resized to `count`) from a pack made of `count` pixels; false if the pack is damaged.
  virtual bool unpack(const std::vector<std::uint8_t>& packed, std::size_t count,
                      std::vector<std::uint32_t>& pixels) const = 0;
};

}  // namespace display
