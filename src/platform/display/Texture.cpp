/*
 * Keeps a picture's pixels plain, packed by a codec, or both, and converts between the forms on
 * demand. Each constructor takes an id from one shared counter, and a GPU copy is evicted under
 * that id through the installed cache. The const methods work on the mutable image, so owners
 * sharing a texture all see a change. After dropPixels neither form is left: pixels() then gives
 * an empty vector and readPixels null.
 */
#include "platform/display/Texture.h"

#include <atomic>

namespace display {

namespace {
std::atomic<std::uint64_t> nextTextureId{1};
TextureCache* installedCache = nullptr;

// A negative side counts as zero; cast to size_t unchanged it would become an enormous pixel
// count.
int atLeastZero(int side) { return side > 0 ? side : 0; }
}  // namespace

TextureCache* TextureCache::current() { return installedCache; }
void TextureCache::install(TextureCache* cache) { installedCache = cache; }

Texture::Texture(int width, int height, std::vector<std::uint32_t> argbPixels)
    : Texture(width, height, {0, 0, static_cast<float>(atLeastZero(width)), static_cast<float>(atLeastZero(height))},
              width, height, std::move(argbPixels)) {}

Texture::Texture(int width, int height, Rect content, int pixelWidth, int pixelHeight,
                 std::vector<std::uint32_t> argbPixels)
    : w(atLeastZero(width)), h(atLeastZero(height)) {
  image.content = content;
  image.width = atLeastZero(pixelWidth);
  image.height = atLeastZero(pixelHeight);
  image.argb = std::move(argbPixels);
  // Makes the buffer fit the stated size: 3 pixels given for a 2 x 2 image gain a fourth of value
  // 0, and surplus ones are cut off.
  image.argb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
  image.id = nextTextureId++;
}

Texture::Texture(int width, int height, Rect content, int pixelWidth, int pixelHeight, std::vector<std::uint8_t> packed,
                 const PixelPack& codec)
    : w(atLeastZero(width)), h(atLeastZero(height)) {
  image.content = content;
  image.width = atLeastZero(pixelWidth);
  image.height = atLeastZero(pixelHeight);
  image.packed = std::move(packed);
  image.codec = &codec;
  image.id = nextTextureId++;
}

Texture::~Texture() { releaseGpu(); }

void Texture::adoptPixels(Texture&& fresh) const {
  // Must come before the move, which overwrites the old id and with it the only key to the old GPU
  // copy.
  releaseGpu();
  image = std::move(fresh.image);
  // The fresh texture dies with no pixels of its own, so its destructor frees nothing of ours.
  fresh.image = Pixels{};
}

void Texture::dropPixels() const {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::uint32_t>().swap(image.argb);
  std::vector<std::uint8_t>().swap(image.packed);
  image.codec = nullptr;
}

void Texture::pack(const PixelPack& codec) const {
  // A texture that pixels() has unpacked holds both forms and stays that way.
  if (image.argb.empty() || !image.packed.empty()) return;
  image.packed = codec.pack(image.argb);
  if (image.packed.empty()) return;
  image.codec = &codec;
  std::vector<std::uint32_t>().swap(image.argb);
}

std::size_t Texture::pixelCount() const {
  return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

const std::vector<std::uint32_t>& Texture::pixels() const {
  if (image.argb.empty() && !image.packed.empty() && !image.codec->unpack(image.packed, pixelCount(), image.argb)) {
    // A damaged pack reads as transparent rather than as garbage.
    image.argb.assign(pixelCount(), 0);
  }
  return image.argb;
}

const std::uint32_t* Texture::readPixels(std::vector<std::uint32_t>& scratch) const {
  if (!image.argb.empty()) return image.argb.data();
  if (image.packed.empty() || !image.codec->unpack(image.packed, pixelCount(), scratch)) return nullptr;
  return scratch.data();
}

void Texture::releaseGpu() const {
  // The counter starts at 1, so 0 marks an image emptied by adoptPixels.
  if (image.id == 0) return;
  if (auto* cache = TextureCache::current()) cache->evict(image.id);
}

}  // namespace display
