#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/art/ArtBuild.h"
#include "platform/display/Texture.h"

namespace art {

// One frame of packed art: what it stands for in design units, and where its trimmed pixels lie in
// its symbol's sheets at one scale. A frame cut from its sheet is the very texture the rasteriser
// made at that scale: same design size, same trim, same pixels.
struct PackedFrame {
  int designWidth = 0;
  int designHeight = 0;
  int sheet = 0;  // from 0, among its symbol's sheets at this scale
  int sheetX = 0;
  int sheetY = 0;
  int trimX = 0;  // where the pixels start inside the frame, in pixels at the scale
  int trimY = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
};

struct PackedSheet {
  int width = 0;
  int height = 0;
};

struct PackedSymbol {
  std::string name;
  std::vector<PackedSheet> sheets;
  std::vector<PackedFrame> frames;
};

// All of a build's packed art at one whole scale.
struct PackedScale {
  int scale = 1;
  std::vector<PackedSymbol> symbols;

  const PackedSymbol* find(const std::string& symbol) const;
};

// The index of the packed art: every scale it was rasterised at, and the symbol whose first frame is
// the start image. A line-based text, so a page fetches it once and a person can read it.
class ArtPackIndex {
 public:
  static constexpr const char* HEADER = "quib-art-pack 1";
  static constexpr const char* FILE_NAME = "index.txt";
  static constexpr const char* SHEET_EXTENSION = ".webp";
  // Sheets stay within what every phone's browser can decode into a canvas and read back.
  static constexpr int MAX_SHEET_SIDE = 4096;
  static constexpr int MAX_SCALE = 4;

  std::string startSymbol;
  std::vector<PackedScale> scales;

  std::string text() const;
  // Nothing for text that is not a whole, consistent index; the reason (with its line) in error.
  static std::optional<ArtPackIndex> parse(const std::string& text, std::string& error);

  const PackedScale* at(int scale) const;
  // The sheet's file, relative to the art folder: "<scale>/<symbol>-<sheet from 1>.webp".
  static std::string sheetFile(int scale, const std::string& symbol, int sheet);

  // The whole scale, among those packed, that a build asking for `wanted` gets when every frame of
  // these design sizes must fit `budgetBytes` (0: no budget): the smallest at least as sharp as
  // wanted that fits, else the sharpest that fits, else the smallest packed.
  int pickScale(double wanted, std::size_t budgetBytes, const std::vector<FrameSize>& frames) const;
};

// Places frames of these pixel sizes on as few sheets as fit MAX_SHEET_SIDE; fills sheet, sheetX and
// sheetY of each frame (given in that order) and returns the sheets' sizes.
std::vector<PackedSheet> layOutSheets(std::vector<PackedFrame>& frames);

// The frame's texture from its sheet's pixels (ARGB, straight alpha, sheetWidth pixels a row).
display::TexturePtr cutFrame(const PackedFrame& frame, int scale, const std::vector<std::uint32_t>& sheetArgb,
                             int sheetWidth);

}  // namespace art
