/*
 * Draws a queue of textured quads through SDL and keeps one GPU copy per texture id in a map.
 * draw() numbers the frame, drops copies left over from an earlier screen, uploads missing
 * textures as it meets them and finally drops copies that have long gone unused. The object serves
 * a window, or draws offscreen when it was given a surface; the surface pointer tells the two
 * apart. After release() drawing does nothing until adopt() brings a new SDL renderer.
 */
#include "platform/video/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/system/Log.h"

namespace video {

SdlRenderer::SdlRenderer(SDL_Renderer* sdlRenderer, SDL_Surface* target) : renderer(sdlRenderer), surface(target) {
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  display::TextureCache::install(this);
}

SdlRenderer::~SdlRenderer() {
  // Another renderer may have been installed as the cache since, and that one must stay.
  if (display::TextureCache::current() == this) display::TextureCache::install(nullptr);
  // Order matters: textures belong to the SDL renderer, and the renderer draws into the surface,
  // so each goes before what it depends on.
  destroyAll();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height, std::string& error) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!target) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* software = SDL_CreateSoftwareRenderer(target);
  if (!software) {
    error = SDL_GetError();
    SDL_FreeSurface(target);
    return nullptr;
  }
  // Both pointers now belong to the new object, whose destructor frees them.
  return std::make_unique<SdlRenderer>(software, target);
}

SDL_Texture* SdlRenderer::upload(const display::Texture& texture) {
  auto found = gpu.find(texture.id());
  if (found != gpu.end()) {
    // releaseIdleCopies() goes by this stamp, so a copy that is still being drawn does not age.
    found->second.lastDrawn = drawCount;
    return found->second.texture;
  }
  // Pixels let go after an earlier upload come back when the art is rasterised again.
  const std::uint32_t* pixels = texture.readPixels(unpacked);
  // draw() skips a quad whose upload gives null and goes on with the rest.
  if (!pixels) return nullptr;
  SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                        texture.pixelWidth(), texture.pixelHeight());
  if (!made) {
    platform::debugLine(std::string("Error : texture upload : ") + SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(made, nullptr, pixels, texture.pixelWidth() * 4);
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
  // A copy may be released later just when the texture is packed, so that it can be rebuilt from
  // the packed pixels, and large enough to be worth it.
  gpu.emplace(texture.id(), GpuCopy{made, drawCount, texture.isPacked() && texture.byteSize() >= RELEASE_MIN_BYTES});
  // A window's renderer keeps the only full copy an art texture needs (a headless screenshot's renderer
  // lives for one picture, so its textures keep their pixels). Packed pixels stay: they are small, and
  // make the copy again without rasterising.
  if (texture.isPacked()) {
    droppedBytes += texture.byteSize();
  } else if (!surface && texture.canDropPixels()) {
    droppedBytes += texture.byteSize();
    texture.dropPixels();
  }
  return made;
}

void SdlRenderer::release() {
  // The SDL renderer frees its textures itself.
  gpu.clear();
  if (renderer) SDL_DestroyRenderer(renderer);
  renderer = nullptr;
}

void SdlRenderer::adopt(SDL_Renderer* fresh) {
  // The old copies belong to the old SDL renderer and cannot be used with the new one, so the map
  // must be emptied first. The blend mode is also set per renderer and has to be set again.
  release();
  renderer = fresh;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::draw(const display::RenderQueue& queue, std::uint32_t clearRgb) {
  if (!renderer) return;
  // Counted before anything is uploaded, so copies used in this draw carry its number.
  ++drawCount;
  // This comes before the uploads, so the old screen's memory is free before the new screen's
  // textures need theirs.
  releaseCopiesOfALeftScreen(queue);
  SDL_SetRenderDrawColor(renderer, (clearRgb >> 16) & 0xff, (clearRgb >> 8) & 0xff, clearRgb & 0xff, 0xff);
  // A clip set by the previous draw would otherwise stay in force when this queue has none.
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_RenderClear(renderer);
  if (const auto& clip = queue.clip()) {
    // Whole pixels that hold the canvas; art reaching past it stays off the bars.
    const int left = static_cast<int>(std::floor(clip->x));
    const int top = static_cast<int>(std::floor(clip->y));
    // The size is taken from the rounded edges: a clip from 10.4 to 90.2 becomes 10 to 91, which
    // is 81 pixels wide.
    const SDL_Rect area{left, top, static_cast<int>(std::ceil(clip->right())) - left,
                        static_cast<int>(std::ceil(clip->bottom())) - top};
    SDL_RenderSetClipRect(renderer, &area);
  }
  for (const auto& command : queue.items()) {
    if (!command.texture) continue;
    SDL_Texture* texture = upload(*command.texture);
    if (!texture) continue;
    const auto& s = command.source;
    const auto& d = command.destination;
    SDL_Rect source{static_cast<int>(s.x), static_cast<int>(s.y), static_cast<int>(s.width),
                    static_cast<int>(s.height)};
    int flip = SDL_FLIP_NONE;
    SDL_FRect destination{d.x, d.y, d.width, d.height};
    // A negative size asks for a mirrored quad. With x = 100 and w = -40 it becomes x = 60 and w =
    // 40, flipped, and so covers the same area.
    if (destination.w < 0) {
      destination.x += destination.w;
      destination.w = -destination.w;
      flip |= SDL_FLIP_HORIZONTAL;
    }
    if (destination.h < 0) {
      destination.y += destination.h;
      destination.h = -destination.h;
      flip |= SDL_FLIP_VERTICAL;
    }
    // Without the clamp the narrowing to 8 bits would wrap: an alpha of 1.5 gives 383, which would
    // end up as 127.
    float alpha = command.alpha < 0 ? 0 : command.alpha > 1 ? 1 : command.alpha;
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(std::lround(alpha * 255)));
    SDL_SetTextureColorMod(texture, (command.tint >> 16) & 0xff, (command.tint >> 8) & 0xff, command.tint & 0xff);
    SDL_RenderCopyExF(renderer, texture, &source, &destination, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  // Swapping with an empty vector frees the unpacking buffer, where clear() would keep its
  // capacity.
  std::vector<std::uint32_t>().swap(unpacked);
  releaseIdleCopies();
}

template <class Unused>
void SdlRenderer::releaseCopiesWhere(Unused unused) {
  for (auto it = gpu.begin(); it != gpu.end();) {
    // Copies this big are mapped on their own, so their memory goes straight back to the system.
    if (it->second.releasable && unused(it->first, it->second)) {
      SDL_DestroyTexture(it->second.texture);
      // erase() returns the entry after the removed one, so the iterator is advanced by hand just
      // when a copy stays.
      it = gpu.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlRenderer::releaseIdleCopies() {
  // In the first draws no copy can be old enough yet, and the subtraction below would go under
  // zero.
  if (drawCount < IDLE_DRAWS_BEFORE_RELEASE) return;
  const std::uint64_t unusedSince = drawCount - IDLE_DRAWS_BEFORE_RELEASE;
  // A copy last used in draw 5 goes at the end of draw 5 + IDLE_DRAWS_BEFORE_RELEASE.
  releaseCopiesWhere([unusedSince](std::uint64_t, const GpuCopy& copy) { return copy.lastDrawn <= unusedSince; });
}

void SdlRenderer::releaseCopiesOfALeftScreen(const display::RenderQueue& queue) {
  drawnNow.clear();
  std::size_t newBytes = 0;
  for (const auto& command : queue.items()) {
    // insert() reports whether the id is new to the set, so a texture drawn many times in one
    // frame counts once.
    if (!command.texture || !drawnNow.insert(command.texture->id()).second) continue;
    if (!gpu.count(command.texture->id())) newBytes += command.texture->byteSize();
  }
  // Too few new bytes for a change of screen: the copies stay, and releaseIdleCopies() deals with
  // those no longer used.
  if (newBytes < SCREEN_CHANGE_BYTES) return;
  releaseCopiesWhere([this](std::uint64_t id, const GpuCopy&) { return drawnNow.count(id) == 0; });
}

void SdlRenderer::destroyAll() {
  for (auto& [id, copy] : gpu) SDL_DestroyTexture(copy.texture);
  gpu.clear();
}

void SdlRenderer::giveBackDroppedPixels() {
#if defined(__GLIBC__)
  // The pixels were made on the art workers' threads, in their own heaps, which the allocator does
  // not hand back to the system by itself: without this the memory saved would stay resident.
  if (droppedBytes >= GIVE_BACK_BYTES) {
    malloc_trim(0);
    droppedBytes = 0;
  }
#endif
}

void SdlRenderer::present() {
  giveBackDroppedPixels();
  if (!surface && renderer) SDL_RenderPresent(renderer);
}

std::string SdlRenderer::readPixels(std::vector<std::uint32_t>& argb, int& width, int& height) {
  width = height = 0;
  if (!renderer) return "no renderer";
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return SDL_GetError();
  argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) != 0) return SDL_GetError();
  return {};
}

std::string SdlRenderer::writePng(const std::filesystem::path& file) {
  std::vector<std::uint32_t> argb;
  int width = 0;
  int height = 0;
  std::string error = readPixels(argb, width, height);
  if (!error.empty()) return error;
  // The surface uses the vector's memory without copying it, so argb must outlive the surface.
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) return SDL_GetError();
  if (IMG_SavePNG(shot, file.string().c_str()) != 0) error = IMG_GetError();
  SDL_FreeSurface(shot);
  return error;
}

bool SdlRenderer::presentsInVsync() const {
  SDL_RendererInfo info;
  // An offscreen renderer is not shown, so it cannot pace the frame loop.
  if (surface || !renderer || SDL_GetRendererInfo(renderer, &info) != 0) return false;
  return (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

// With the map empty, the next draw uploads each texture it needs again.
void SdlRenderer::deviceReset() { destroyAll(); }

void SdlRenderer::evict(std::uint64_t textureId) {
  auto found = gpu.find(textureId);
  // The texture may not have been uploaded, or its copy may already be released.
  if (found == gpu.end()) return;
  SDL_DestroyTexture(found->second.texture);
  gpu.erase(found);
}

}  // namespace video
