/*
 * Turns UTF-8 text into one ARGB texture plus a quad that draws it at design size. The layout
 * method takes a face from a map keyed by pixel size, where it is opened on first use and stays
 * until the font is destroyed. Finished layouts are not kept, so each call rasterises its text
 * anew.
 */
#include "platform/video/sdl/TtfFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>

namespace video {

std::shared_ptr<TtfFont> TtfFont::open(const std::filesystem::path& file, std::string& error) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error = TTF_GetError();
    return nullptr;
  }
  auto font = std::make_shared<TtfFont>(file);
  // Opening one face here makes a bad file fail now; it stays cached and serves text of size 12.
  if (!font->face(24)) {
    error = "cannot open font " + file.string() + ": " + TTF_GetError();
    return nullptr;
  }
  return font;
}

TtfFont::~TtfFont() {
  // Closing a face needs the library still running, so nothing is closed after its shutdown.
  if (!TTF_WasInit()) return;
  for (auto& [size, face] : faces) TTF_CloseFont(face);
}

TTF_Font* TtfFont::face(int pixelSize) {
  auto found = faces.find(pixelSize);
  if (found != faces.end()) return found->second;
  TTF_Font* opened = TTF_OpenFont(path.string().c_str(), pixelSize);
  if (!opened) return nullptr;
  TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
  // Wrapped text is the menus' messages and mottos, which stand centred in their boxes.
  TTF_SetFontWrappedAlign(opened, TTF_WRAPPED_ALIGN_CENTER);
  faces.emplace(pixelSize, opened);
  return opened;
}

display::TextLayout TtfFont::layout(const std::string& utf8, float size, std::uint32_t color, float maxWidth) {
  display::TextLayout result;
  // Size 15.3 gives 30.6, rounded to a 31 pixel face; the floor of 1 keeps tiny sizes from asking
  // for zero.
  int pixels = std::max(1, static_cast<int>(std::lround(size * OVERSAMPLE)));
  TTF_Font* font = face(pixels);
  if (!font || utf8.empty()) return result;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* rendered = maxWidth > 0
      ? TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), white, static_cast<Uint32>(maxWidth * OVERSAMPLE))
      : TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
  if (!rendered) return result;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!argb) return result;
  std::vector<std::uint32_t> pixelsOut(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
  std::uint32_t rgb = color & 0xffffff;
  SDL_LockSurface(argb);
  for (int row = 0; row < argb->h; ++row) {
    // The pitch counts bytes and may include padding, so rows are stepped by it while the output
    // is packed.
    auto* line = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + row * argb->pitch);
    for (int col = 0; col < argb->w; ++col) {
      // Only the coverage in the alpha byte is kept: 0x80ffffff with colour 0x123456 becomes
      // 0x80123456.
      pixelsOut[static_cast<std::size_t>(row * argb->w + col)] = (line[col] & 0xff000000u) | rgb;
    }
  }
  SDL_UnlockSurface(argb);
  auto texture = std::make_shared<display::Texture>(argb->w, argb->h, std::move(pixelsOut));
  SDL_FreeSurface(argb);
  display::DrawCommand quad;
  quad.texture = texture.get();
  quad.source = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  quad.destination = {0, 0, static_cast<float>(texture->width()) / OVERSAMPLE, static_cast<float>(texture->height()) / OVERSAMPLE};
  result.width = quad.destination.width;
  result.height = quad.destination.height;
  result.quads.push_back(quad);
  // The quad holds a bare pointer, so the layout must own the texture for as long as the quad is
  // used.
  result.ownedTextures.push_back(std::move(texture));
  return result;
}

}  // namespace video
