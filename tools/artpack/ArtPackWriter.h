#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace artpack {

struct PackRequest {
  std::filesystem::path artFolder;  // one SVG file per symbol
  std::filesystem::path outDir;     // gets art/index.txt, art/<scale>/..., start.png, start@2x.png
  std::vector<int> scales;
  std::string startSymbol;
  unsigned jobs = 1;
};

struct ScaleFigures {
  int scale = 1;
  std::size_t symbols = 0;
  std::size_t frames = 0;
  std::size_t sheets = 0;
  std::uint64_t bytes = 0;        // the sheet files
  std::uint64_t pixelBytes = 0;   // their frames decoded, width x height x 4
};

struct PackFigures {
  std::vector<ScaleFigures> scales;
  std::uint64_t indexBytes = 0;
  std::uint64_t startBytes = 0;  // start.png
  std::uint64_t start2xBytes = 0;
};

// Rasterises every symbol of the folder, trimmed, at each scale and writes the sheets and the index.
// Nothing when all went well, else the one line saying what could not be built and why; art that is
// broken writes no index, so a page never sees half a pack.
std::optional<std::string> pack(const PackRequest& request, PackFigures& figures);

// The symbols of an art folder: its SVG files' names without the extension, sorted.
std::vector<std::string> symbolsIn(const std::filesystem::path& artFolder);

}  // namespace artpack
