#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/RenderQueue.h"

namespace display {

// Text laid out as textured quads relative to the text's top-left corner, at scale 1.
struct TextLayout {
  std::vector<DrawCommand> quads;
  std::vector<TexturePtr> ownedTextures;  // textures made for this text alone (vector fonts)
  float width = 0;
  float height = 0;
};

class Font {
 public:
  virtual ~Font() = default;
  // maxWidth > 0 wraps lines at word boundaries to fit.
  virtual TextLayout layout(const std::string& utf8, float size, std::uint32_t color, float maxWidth) = 0;
};

// Fonts by face name ("bitFont", "ObelixPro"); text fields find theirs here when they draw.
class FontRegistry {
 public:
  static FontRegistry& get();
  void add(const std::string& faceName, std::shared_ptr<Font> font) { fonts[faceName] = std::move(font); }
  Font* find(const std::string& faceName) const;
  void clear() { fonts.clear(); }

 private:
  std::map<std::string, std::shared_ptr<Font>> fonts;
};

}  // namespace display
