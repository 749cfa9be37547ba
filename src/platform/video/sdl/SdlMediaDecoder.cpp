/*
 * Turns an image file into a texture with tightly packed ARGB pixels, and hands fonts on to
 * TtfFont. An image that cannot be loaded or converted gives null, with the reason in error.
 */
#include "platform/video/sdl/SdlMediaDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/video/sdl/TtfFont.h"

namespace video {

display::TexturePtr SdlMediaDecoder::decodeImage(const std::filesystem::path& file, std::string& error) const {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) {
    error = IMG_GetError();
    return nullptr;
  }
  // Whatever layout the file had, the copy below can then count on four bytes per pixel.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) {
    error = std::string("cannot convert it to ARGB: ") + SDL_GetError();
    return nullptr;
  }
  const auto width = static_cast<std::size_t>(argb->w);
  const auto height = static_cast<std::size_t>(argb->h);
  std::vector<std::uint32_t> pixels(width * height);
  SDL_LockSurface(argb);
  for (std::size_t row = 0; row < height; ++row) {
    // Surface rows may be padded, so each row starts at a multiple of pitch but just width * 4
    // bytes are copied: with 3 pixels and a pitch of 16, that is 12 bytes.
    const auto* line = static_cast<const std::uint8_t*>(argb->pixels) + row * static_cast<std::size_t>(argb->pitch);
    std::memcpy(pixels.data() + row * width, line, width * sizeof(std::uint32_t));
  }
  SDL_UnlockSurface(argb);
  auto texture = std::make_shared<display::Texture>(argb->w, argb->h, std::move(pixels));
  SDL_FreeSurface(argb);
  return texture;
}

std::shared_ptr<display::Font> SdlMediaDecoder::openFont(const std::filesystem::path& file, std::string& error) const {
  return TtfFont::open(file, error);
}

}  // namespace video
