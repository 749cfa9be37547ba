// Bitmap-font descriptors of any shape over a glyph page the size of the game's own. A descriptor
// that parses must lay text out without reading outside its page: every quad's source rectangle
// lies on the page, and sizes stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/display/BitmapFont.h"

namespace {

using fuzz_support::require;

constexpr int PAGE_WIDTH = 512;
constexpr int PAGE_HEIGHT = 256;
// What a descriptor is asked to lay out: plain text, line breaks, multi-byte characters, a
// character it is unlikely to have, and bytes that are not UTF-8 at all.
const std::vector<std::string> SAMPLE_TEXTS = {"Quib 1234", "two\nlines  and  spaces", "na\xC3\xAFve \xE2\x82\xAC",
                                               "\xF0\x9F\x8E\xAE?", "\xFF\xC3\x28 \xE2\x82", ""};
struct LayoutRequest {
  float size;
  float maxWidth;
};
constexpr LayoutRequest REQUESTS[] = {{0, 0}, {32, 120}, {7.5f, 1}, {64, 800}};

const display::TexturePtr& page() {
  static const display::TexturePtr texture = std::make_shared<display::Texture>(
      PAGE_WIDTH, PAGE_HEIGHT, std::vector<std::uint32_t>(static_cast<std::size_t>(PAGE_WIDTH) * PAGE_HEIGHT, 0xFFFFFFFF));
  return texture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string descriptor(reinterpret_cast<const char*>(bytes), size);
  std::string problem;
  auto font = display::BitmapFont::parse(descriptor, page(), problem);
  if (!font) {
    require(!problem.empty(), "a refused descriptor says why");
    return 0;
  }
  for (const std::string& text : SAMPLE_TEXTS) {
    for (const LayoutRequest& request : REQUESTS) {
      display::TextLayout layout = font->layout(text, request.size, 0xFF336699, request.maxWidth);
      require(std::isfinite(layout.width) && std::isfinite(layout.height), "a layout has a finite size");
      for (const display::DrawCommand& quad : layout.quads) {
        require(quad.source.x >= 0 && quad.source.y >= 0 && quad.source.right() <= PAGE_WIDTH &&
                    quad.source.bottom() <= PAGE_HEIGHT,
                "every glyph is cut from the page");
      }
    }
  }
  return 0;
}
