#include "platform/art/ArtPixelPack.h"

#if __has_include(<zstd.h>)
#include <zstd.h>
#define QUIB_ART_PIXEL_PACK 1
#endif

namespace art {

const ArtPixelPack& ArtPixelPack::get() {
  static const ArtPixelPack codec;
  return codec;
}

#if defined(QUIB_ART_PIXEL_PACK)

bool ArtPixelPack::available() { return true; }

std::vector<std::uint8_t> ArtPixelPack::pack(const std::vector<std::uint32_t>& pixels) const {
  const std::size_t bytes = pixels.size() * sizeof(std::uint32_t);
  if (bytes == 0) return {};
  std::vector<std::uint8_t> packed(ZSTD_compressBound(bytes));
  const std::size_t size = ZSTD_compress(packed.data(), packed.size(), pixels.data(), bytes, LEVEL);
  if (ZSTD_isError(size)) return {};
  packed.resize(size);
  packed.shrink_to_fit();
  return packed;
}

bool ArtPixelPack::unpack(const std::vector<std::uint8_t>& packed, std::size_t count,
                          std::vector<std::uint32_t>& pixels) const {
  pixels.resize(count);
  const std::size_t bytes = count * sizeof(std::uint32_t);
  const std::size_t size = ZSTD_decompress(pixels.data(), bytes, packed.data(), packed.size());
  return !ZSTD_isError(size) && size == bytes;
}

#else

bool ArtPixelPack::available() { return false; }
std::vector<std::uint8_t> ArtPixelPack::pack(const std::vector<std::uint32_t>&) const { return {}; }
bool ArtPixelPack::unpack(const std::vector<std::uint8_t>&, std::size_t, std::vector<std::uint32_t>&) const { return false; }

#endif

}  // namespace art
