#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/display/Font.h"
#include "platform/display/Texture.h"

namespace display {

// Reads the media files the scene graph draws with: the scene graph knows no file format itself, the
// platform supplies a decoder. Failures come back as nothing, with the reason in error.
class MediaDecoder {
 public:
  virtual ~MediaDecoder() = default;
  // An image file as an ARGB texture at its own pixel size.
  virtual TexturePtr decodeImage(const std::filesystem::path& file, std::string& error) const = 0;
  // A vector font file, ready to lay out text.
  virtual std::shared_ptr<Font> openFont(const std::filesystem::path& file, std::string& error) const = 0;
};

}  // namespace display
