#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/display/PixelPack.h"

namespace display {

// A picture with a size in design units (the 800 x 480 canvas) and pixels at whatever scale it was
// rasterised at. The pixels cover `content()`, a part of the design rectangle: transparent borders are
// trimmed away, and at a render scale of 2 a unit holds 2 x 2 pixels. Every rule, rectangle and hit
// test reads the design size only, so rasterising again at another scale changes nothing but sharpness.
// Pixels stay on the CPU side (ARGB8888, straight alpha) so the renderer can rebuild its GPU copy after
// a device reset; art keeps them packed (see PixelPack), a small fraction of their size, since they
// are read once per upload only.
class Texture {
 public:
  // One pixel per design unit, nothing trimmed.
  Texture(int width, int height, std::vector<std::uint32_t> argbPixels);
  // Pixels of pixelWidth x pixelHeight that cover `content` (design units) of a width x height picture.
  Texture(int width, int height, Rect content, int pixelWidth, int pixelHeight, std::vector<std::uint32_t> argbPixels);
  // The same from pixels already packed by `codec`, which lives as long as the program.
  Texture(int width, int height, Rect content, int pixelWidth, int pixelHeight, std::vector<std::uint8_t> packed,
          const PixelPack& codec);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Design units.
  int width() const { return w; }
  int height() const { return h; }
  Rect content() const { return image.content; }
  // The pixels.
  int pixelWidth() const { return image.width; }
  int pixelHeight() const { return image.height; }
  // Packed pixels are unpacked on the first call and then kept as they are.
  const std::vector<std::uint32_t>& pixels() const;
  std::uint32_t pixelAt(int x, int y) const {
    return pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)];
  }
  // The pixels for one read (an upload): packed ones are unpacked into `scratch` and stay packed here.
  // Nothing when there are none (or the pack is damaged).
  const std::uint32_t* readPixels(std::vector<std::uint32_t>& scratch) const;
  // Changes whenever the pixels do, so a renderer's copy keyed by it is never stale.
  std::uint64_t id() const { return image.id; }
  // The pixels' memory, width x height x 4, wherever they live now (here or only in the renderer).
  std::size_t byteSize() const {
    return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * sizeof(std::uint32_t);
  }

  // Takes the pixels of a texture of the same design size made at another scale. Every sprite that holds
  // this texture shows the new pixels from its next draw. Frame thread only.
  void adoptPixels(Texture&& fresh) const;

  // Lets the GPU copy go; the next draw uploads it again from the kept pixels.
  void releaseGpu() const;

  // Art textures can be rasterised again from the art files (after a device reset), so once a renderer
  // holds their copy the CPU pixels may go: memory is then spent on the pixels once, not twice.
  void markRebuildable() const { rebuildable = true; }
  bool canDropPixels() const { return rebuildable; }
  void dropPixels() const;
  bool hasPixels() const { return !image.argb.empty() || !image.packed.empty(); }
  // Swaps the pixels for their packed form, if the codec can pack them. Frame thread only, or before
  // the texture is shared.
  // The codec lives as long as the program.
  void pack(const PixelPack& codec) const;
  bool isPacked() const { return !image.packed.empty(); }
  std::size_t packedByteSize() const { return image.packed.size(); }

 private:
  std::size_t pixelCount() const;
  struct Pixels {
    Rect content;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::vector<std::uint8_t> packed;
    const PixelPack* codec = nullptr;
    std::uint64_t id = 0;
  };
  int w;
  int h;
  // Not part of what the texture is (its design size): the render scale may swap it under shared owners.
  mutable Pixels image;
  mutable bool rebuildable = false;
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
