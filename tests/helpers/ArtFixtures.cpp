/*
 * Makes simple art for tests out of frame sizes and optional drawings. writeCatalogueAssets walks
 * the game's catalogue and asks numberedFramesSvg for each symbol's file; that builds a list of
 * frames and hands it to fixtureSvg, which writes the SVG text. Nothing is kept between calls, and
 * the files go to the folder the caller names.
 */
#include "helpers/ArtFixtures.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Manager/AssetsManager.h"
#include "helpers/GameProcess.h"

namespace testing_support {

std::string fixtureSvg(const std::vector<FixtureFrame>& frames) {
  // Starting at 1 keeps the canvas from having no area when the list is empty. Width and height
  // grow separately: frames of 1 by 5 and 4 by 2 give a canvas of 4 by 5.
  double width = 1, height = 1;
  for (const auto& frame : frames) {
    width = std::max(width, frame.width);
    height = std::max(height, frame.height);
  }
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\">\n";
  for (std::size_t index = 0; index < frames.size(); ++index) {
    const auto& frame = frames[index];
    svg << "<g id=\"frame-" << index + 1 << "\" data-width=\"" << frame.width << "\" data-height=\"" << frame.height
        << "\">";
    if (frame.body.empty()) {
      svg << "<rect x=\"0\" y=\"0\" width=\"" << frame.width << "\" height=\"" << frame.height << "\" fill=\"#3366cc\"/>";
    } else {
      svg << frame.body;
    }
    svg << "</g>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

std::string numberedFramesSvg(unsigned frameCount) {
  std::vector<FixtureFrame> frames;
  for (unsigned k = 1; k <= frameCount; ++k) frames.push_back({static_cast<double>(k), 2, {}});
  return fixtureSvg(frames);
}

void writeCatalogueAssets(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "art");
  for (const auto& entry : AssetsManager::catalogue()) {
    writeFile(dir / "art" / (std::string(entry.symbol) + ".svg"), numberedFramesSvg(entry.minimumFrames));
  }
  std::filesystem::create_directories(dir / "fonts");
  for (const char* name : {"bitFont.fnt", "bitFont.png"}) {
    // Overwriting lets a test fill the same folder twice; a missing font throws.
    std::filesystem::copy_file(std::filesystem::path(QUIB_SOURCE_DIR) / "assets" / "fonts" / name, dir / "fonts" / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace testing_support
