#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/display/Font.h"
#include "platform/display/MediaDecoder.h"
#include "platform/display/Texture.h"

namespace display {

// A font of pre-drawn glyphs on one page image, described by a BMFont XML descriptor (face name, line
// height, base, and per character its rectangle on the page, offset and advance; kerning pairs). Text is
// tinted with its colour, so white glyphs take any colour while their dark outline stays dark.
class BitmapFont final : public Font {
 public:
  struct Glyph {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int xoffset = 0;
    int yoffset = 0;
    int xadvance = 0;
  };

  // Which of the font's files is wrong, and how.
  struct FileError {
    std::filesystem::path file;
    std::string problem;
    std::string message() const { return file.string() + ": " + problem; }
  };

  static constexpr char32_t FALLBACK_CHARACTER = U'?';
  // The largest size, line height, glyph rectangle, offset, advance or kerning a descriptor may give.
  static constexpr int MAX_METRIC = 1 << 16;
  // The game's page is a few kilobytes and 256 pixels square; these only stop a hostile file.
  static constexpr std::uintmax_t MAX_DESCRIPTOR_BYTES = 4u * 1024 * 1024;
  static constexpr std::uintmax_t MAX_PAGE_FILE_BYTES = 16u * 1024 * 1024;
  static constexpr std::uint32_t MAX_PAGE_SIDE = 4096;
  // Why a glyph page file is beyond the bounds above (empty when it is not, or cannot be told).
  static std::string checkPageBounds(const std::filesystem::path& pageImage);

  // Reads the descriptor and the glyph page image (through the decoder). Nothing when either is missing
  // or malformed; error then names the file and the problem.
  static std::shared_ptr<BitmapFont> load(const std::filesystem::path& descriptor,
                                          const std::filesystem::path& pageImage, const MediaDecoder& decoder,
                                          FileError& error);
  // The descriptor's text over a page already in memory. Nothing when it is malformed; problem says why.
  static std::shared_ptr<BitmapFont> parse(const std::string& descriptorXml, TexturePtr page, std::string& problem);

  const std::string& faceName() const { return face; }
  // The size the glyphs were drawn at: text asked at this size is drawn one page pixel per unit.
  int nominalSize() const { return size; }
  int lineHeight() const { return lineSpacing; }
  int base() const { return baseline; }
  const Glyph* glyph(char32_t character) const;
  int kerning(char32_t first, char32_t second) const;
  const TexturePtr& page() const { return pageTexture; }

  TextLayout layout(const std::string& utf8, float size, std::uint32_t color, float maxWidth) override;

  // The same face drawn larger (a page at twice the size): text that the window shows larger than this
  // font's page holds takes its pixels from there, laid out exactly as this font lays it out.
  void addSharperPage(std::shared_ptr<const BitmapFont> larger) { sharper = std::move(larger); }
  // Window pixels per design unit, for choosing the page.
  void setRenderScale(double scale) { renderScale = scale > 0 ? scale : 1; }

 private:
  BitmapFont() = default;
  std::string face;
  int size = 0;
  int lineSpacing = 0;
  int baseline = 0;
  TexturePtr pageTexture;
  std::map<char32_t, Glyph> glyphs;
  std::map<std::pair<char32_t, char32_t>, int> kernings;
  std::shared_ptr<const BitmapFont> sharper;
  double renderScale = 1;
};

}  // namespace display
