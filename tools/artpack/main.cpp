// Packs the game's vector art for the browser: every symbol's frames rasterised trimmed at whole
// scales into lossless WebP sheets, with an index of each frame's design size and trim, and the start
// image as PNG files for the page to show before the game has arrived.
//
//   quib-art-pack ART_FOLDER OUT_DIR START_SYMBOL [--scales 1,2] [--jobs N]
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>

#include "ArtPackWriter.h"

namespace {

bool readScales(const std::string& text, std::vector<int>& scales) {
  scales.clear();
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    int scale = 0;
    auto [end, failure] = std::from_chars(text.data() + at, text.data() + comma, scale);
    if (failure != std::errc{} || end != text.data() + comma) return false;
    scales.push_back(scale);
    at = comma + 1;
  }
  return !scales.empty();
}

int usage() {
  std::cerr << "usage: quib-art-pack ART_FOLDER OUT_DIR START_SYMBOL [--scales 1,2] [--jobs N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  artpack::PackRequest request;
  request.scales = {1, 2};
  std::vector<std::string> positional;
  for (int at = 1; at < argc; ++at) {
    const std::string arg = argv[at];
    if ((arg == "--scales" || arg == "--jobs") && at + 1 < argc) {
      const std::string value = argv[++at];
      if (arg == "--scales" && !readScales(value, request.scales)) return usage();
      if (arg == "--jobs") {
        unsigned jobs = 0;
        auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), jobs);
        if (failure != std::errc{} || end != value.data() + value.size() || jobs == 0) return usage();
        request.jobs = jobs;
      }
    } else if (arg.rfind("--", 0) == 0) {
      return usage();
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 3) return usage();
  request.artFolder = positional[0];
  request.outDir = positional[1];
  request.startSymbol = positional[2];
  artpack::PackFigures figures;
  if (auto failure = artpack::pack(request, figures)) {
    std::cerr << "quib-art-pack: " << *failure << "\n";
    return 1;
  }
  for (const artpack::ScaleFigures& scale : figures.scales) {
    std::cout << "scale " << scale.scale << ": " << scale.symbols << " symbols, " << scale.frames << " frames, "
              << scale.sheets << " sheets, " << scale.bytes << " bytes (" << scale.pixelBytes << " bytes decoded)\n";
  }
  std::cout << "index: " << figures.indexBytes << " bytes; start.png: " << figures.startBytes
            << " bytes; start@2x.png: " << figures.start2xBytes << " bytes\n";
  return 0;
}
