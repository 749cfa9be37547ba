#include "platform/display/Texture.h"

#include <atomic>

#include "platform/Platform.h"

namespace display {

namespace {
std::atomic<std::uint64_t> nextTextureId{1};
}

Texture::Texture(int width, int height, std::vector<std::uint32_t> argbPixels)
    : w(width), h(height), argb(std::move(argbPixels)), textureId(nextTextureId++) {
  argb.resize(static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0), 0);
}

Texture::~Texture() { releaseGpu(); }

void Texture::releaseGpu() const {
  if (auto* cache = platform::Platform::get().textureCache()) cache->evict(textureId);
}

}  // namespace display
