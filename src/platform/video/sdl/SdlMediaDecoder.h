#pragma once
#include "platform/display/MediaDecoder.h"

namespace video {

// Images through SDL_image, vector fonts through SDL_ttf.
class SdlMediaDecoder final : public display::MediaDecoder {
 public:
  display::TexturePtr decodeImage(const std::filesystem::path& file, std::string& error) const override;
  std::shared_ptr<display::Font> openFont(const std::filesystem::path& file, std::string& error) const override;
};

}  // namespace video
