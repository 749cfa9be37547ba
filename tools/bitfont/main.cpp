// Makes the game's bitmap font (a glyph page PNG and its BMFont XML descriptor) from a vector font.
// Rerun from the repository root after changing it:
//   cmake --build build --target bitfont-assets
// or by hand: build/tools/bitfont/quib-bitfont /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf assets/fonts [SCALE]
// SCALE 2 (or 3, 4) draws the same font that many times larger as bitFont@2x.png/.fnt: the page the game
// draws from when the window shows text larger than the plain page holds.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "GlyphPage.h"
#include "GlyphRasteriser.h"
#include "KerningTable.h"

namespace {

// Names the output files as well as the face in the descriptor, whatever font is read.
constexpr const char* FACE_NAME = "bitFont";
constexpr int PIXEL_SIZE = 32;
// In pixels at scale 1; main multiplies it along with PIXEL_SIZE so that the proportions stay the
// same at each scale.
constexpr double OUTLINE_WIDTH = 2.5;
constexpr std::uint32_t OUTLINE_RGB = 0x2a2140;  // the art's outline colour

// Printable ASCII and the accented letters of the Western European languages.
std::vector<char32_t> characterSet() {
  std::vector<char32_t> set;
  for (char32_t c = 32; c <= 126; ++c) set.push_back(c);
  for (char32_t c : U"ÀÁÂÄÇÈÉÊËÌÍÎÏÑÒÓÔÖÙÚÛÜàáâäçèéêëìíîïñòóôöùúûüß¡¿") {
    // The range over a string literal includes its terminating zero, which must not become a
    // character.
    if (c) set.push_back(c);
  }
  return set;
}

// Writes the BMFont XML that ties each character to its rectangle on the page. Images and
// placements are matched by index, so page must have been packed from this same list.
bool writeDescriptor(const std::filesystem::path& file, int pixelSize, const std::string& pageFile,
                     const bitfont::GlyphRasteriser& glyphs,
                     const std::vector<bitfont::GlyphImage>& images, const bitfont::GlyphPage& page,
                     const std::map<std::pair<char32_t, char32_t>, int>& kerning) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "<?xml version=\"1.0\"?>\n<font>\n";
  out << "  <info face=\"" << FACE_NAME << "\" size=\"" << pixelSize
      << "\" bold=\"1\" italic=\"0\" charset=\"\" unicode=\"1\" stretchH=\"100\" smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\" spacing=\""
      << bitfont::GlyphPage::GAP << "," << bitfont::GlyphPage::GAP << "\" outline=\"" << OUTLINE_WIDTH << "\"/>\n";
  out << "  <common lineHeight=\"" << glyphs.lineHeight() << "\" base=\"" << glyphs.base() << "\" scaleW=\"" << page.width()
      << "\" scaleH=\"" << page.height() << "\" pages=\"1\" packed=\"0\"/>\n";
  out << "  <pages>\n    <page id=\"0\" file=\"" << pageFile << "\"/>\n  </pages>\n";
  out << "  <chars count=\"" << images.size() << "\">\n";
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto& g = images[i];
    const auto& at = page.placement(i);
    out << "    <char id=\"" << static_cast<unsigned>(g.character) << "\" x=\"" << at.x << "\" y=\"" << at.y << "\" width=\""
        << g.width << "\" height=\"" << g.height << "\" xoffset=\"" << g.xoffset << "\" yoffset=\"" << g.yoffset
        << "\" xadvance=\"" << g.xadvance << "\" page=\"0\" chnl=\"15\"/>\n";
  }
  out << "  </chars>\n  <kernings count=\"" << kerning.size() << "\">\n";
  // The map is sorted by first and then second character, so the same input lists its pairs in the
  // same order each time.
  for (const auto& [pair, amount] : kerning) {
    out << "    <kerning first=\"" << static_cast<unsigned>(pair.first) << "\" second=\"" << static_cast<unsigned>(pair.second)
        << "\" amount=\"" << amount << "\"/>\n";
  }
  out << "  </kernings>\n</font>\n";
  // A file that did not open or a write that failed earlier leaves the stream in a failed state,
  // so one check here covers them.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, which the range check below then rejects.
  const int scale = argc == 4 ? std::atoi(argv[3]) : 1;
  if ((argc != 3 && argc != 4) || scale < 1 || scale > 4) {
    std::fprintf(stderr, "usage: quib-bitfont FONT.ttf OUTPUT_FOLDER [SCALE 1-4]\n");
    return 2;
  }
  // Scale 1 gives bitFont, scale 2 gives bitFont@2x.
  const std::string fileStem = std::string(FACE_NAME) + (scale == 1 ? "" : "@" + std::to_string(scale) + "x");
  const std::filesystem::path fontFile = argv[1];
  const std::filesystem::path outFolder = argv[2];
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "quib-bitfont: cannot open %s\n", fontFile.c_str());
    return 1;
  }
  int status = 0;
  {
    // The enclosing block ends the rasteriser's life before the face and library are released
    // below, as its destructor still needs the library. It also sets the face's pixel size, so it
    // has to exist before the kerning is measured. Scale 2 means 64 pixels with an outline of 5.
    bitfont::GlyphRasteriser rasteriser(face, PIXEL_SIZE * scale, OUTLINE_WIDTH * scale, OUTLINE_RGB);
    std::vector<bitfont::GlyphImage> images;
    // Runs parallel to images and holds just the characters that got one, so no kerning is
    // measured for a character the font file leaves out.
    std::vector<char32_t> drawn;
    std::string error;
    for (char32_t c : characterSet()) {
      auto image = rasteriser.render(c, error);
      // Must come before the test for an empty result, which by itself only means that the face
      // has no such glyph.
      if (!error.empty()) break;
      if (!image) continue;  // the face lacks it; text falls back to '?'
      images.push_back(std::move(*image));
      drawn.push_back(c);
    }
    bitfont::GlyphPage page;
    // The returned bool is not needed, because pack sets error whenever it returns false. The
    // steps after it check error too, so the first failure is the one reported.
    if (error.empty()) page.pack(images, error);
    // The descriptor refers to the page by this bare name, so the two files belong in the same
    // folder.
    const std::string pageName = fileStem + ".png";
    if (error.empty()) error = page.writePng(images, outFolder / pageName);
    auto kerning = bitfont::KerningTable::measure(face, drawn);
    // Comes after the page, so a failed PNG leaves an existing descriptor as it was.
    if (error.empty() && !writeDescriptor(outFolder / (fileStem + ".fnt"), PIXEL_SIZE * scale, pageName, rasteriser, images, page,
                                         kerning)) {
      error = "cannot write the descriptor";
    }
    if (!error.empty()) {
      std::fprintf(stderr, "quib-bitfont: %s\n", error.c_str());
      status = 1;
    } else {
      std::printf("quib-bitfont: %zu characters, %zu kerning pairs, page %d x %d, line height %d\n", images.size(),
                  kerning.size(), page.width(), page.height(), rasteriser.lineHeight());
    }
  }
  // The face belongs to the library and is released before it.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return status;
}
