#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace display {

// A bitmap in design units (one pixel per unit of the 800 x 480 canvas). Pixels stay on the CPU side
// (ARGB8888, straight alpha) so the renderer can rebuild its GPU copy after a device reset.
class Texture {
 public:
  Texture(int width, int height, std::vector<std::uint32_t> argbPixels);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return w; }
  int height() const { return h; }
  const std::vector<std::uint32_t>& pixels() const { return argb; }
  std::uint32_t pixelAt(int x, int y) const { return argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]; }
  std::uint64_t id() const { return textureId; }
  std::size_t byteSize() const { return argb.size() * sizeof(std::uint32_t); }

  // Lets the GPU copy go; the next draw uploads it again from the kept pixels.
  void releaseGpu() const;

 private:
  int w;
  int h;
  std::vector<std::uint32_t> argb;
  std::uint64_t textureId;
};

using TexturePtr = std::shared_ptr<const Texture>;
using TextureVector = std::vector<TexturePtr>;
using TextureVectorPtr = std::shared_ptr<TextureVector>;

// Implemented by a renderer that keeps GPU copies of textures.
class TextureCache {
 public:
  virtual ~TextureCache() = default;
  virtual void evict(std::uint64_t textureId) = 0;

  // The renderer textures tell when they let their copy go (none before a renderer starts).
  static TextureCache* current();
  static void install(TextureCache* cache);
};

}  // namespace display
