#include "platform/display/Texture.h"

#include <atomic>

namespace display {

namespace {
std::atomic<std::uint64_t> nextTextureId{1};
TextureCache* installedCache = nullptr;
}  // namespace

TextureCache* TextureCache::current() { return installedCache; }
void TextureCache::install(TextureCache* cache) { installedCache = cache; }

Texture::Texture(int width, int height, std::vector<std::uint32_t> argbPixels)
    : w(width), h(height), argb(std::move(argbPixels)), textureId(nextTextureId++) {
  argb.resize(static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0), 0);
}

Texture::~Texture() { releaseGpu(); }

void Texture::releaseGpu() const {
  if (auto* cache = TextureCache::current()) cache->evict(textureId);
}

}  // namespace display
