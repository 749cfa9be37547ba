/*
 * Packs pixel arrays losslessly with zstd where its header is found at build time; elsewhere
 * available says no and the fallbacks report failure. The pack does not store the pixel count for
 * the caller, who must keep it for unpack.
 */
#include "platform/display/PixelPack.h"

#if __has_include(<zstd.h>)
#include <zstd.h>
#define QUIB_PIXEL_PACK 1
#endif

namespace display {

#if defined(QUIB_PIXEL_PACK)

bool PixelPack::available() { return true; }

std::vector<std::uint8_t> PixelPack::pack(const std::vector<std::uint32_t>& pixels) {
  const std::size_t bytes = pixels.size() * sizeof(std::uint32_t);
  if (bytes == 0) return {};
  // Room for the worst case, so incompressible pixels still fit.
  std::vector<std::uint8_t> packed(ZSTD_compressBound(bytes));
  const std::size_t size = ZSTD_compress(packed.data(), packed.size(), pixels.data(), bytes, LEVEL);
  if (ZSTD_isError(size)) return {};
  packed.resize(size);
  // Gives back the unused worst-case room, since packs are kept for long.
  packed.shrink_to_fit();
  return packed;
}

bool PixelPack::unpack(const std::vector<std::uint8_t>& packed, std::size_t count, std::vector<std::uint32_t>& pixels) {
  pixels.resize(count);
  const std::size_t bytes = count * sizeof(std::uint32_t);
  const std::size_t size = ZSTD_decompress(pixels.data(), bytes, packed.data(), packed.size());
  // A valid pack of fewer pixels also fails, as part of the array would be left unfilled. On false
  // the contents of pixels must not be used.
  return !ZSTD_isError(size) && size == bytes;
}

#else

bool PixelPack::available() { return false; }
std::vector<std::uint8_t> PixelPack::pack(const std::vector<std::uint32_t>&) { return {}; }
bool PixelPack::unpack(const std::vector<std::uint8_t>&, std::size_t, std::vector<std::uint32_t>&) { return false; }

#endif

}  // namespace display
