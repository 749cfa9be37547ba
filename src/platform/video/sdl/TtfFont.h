#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/display/Font.h"

typedef struct _TTF_Font TTF_Font;

namespace video {

// A vector font file rendered with FreeType (SDL2_ttf). Text is rasterised at twice its design size so
// it stays crisp when the canvas is stretched to a large window.
class TtfFont final : public display::Font {
 public:
  static constexpr float OVERSAMPLE = 2;

  // Nothing when the file cannot be opened; the reason is in error.
  static std::shared_ptr<TtfFont> open(const std::filesystem::path& file, std::string& error);
  explicit TtfFont(std::filesystem::path file) : path(std::move(file)) {}
  ~TtfFont() override;

  display::TextLayout layout(const std::string& utf8, float size, std::uint32_t color, float maxWidth) override;

 private:
  TTF_Font* face(int pixelSize);
  std::filesystem::path path;
  std::map<int, TTF_Font*> faces;
};

}  // namespace video
