#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A small art file of the game's layout: frame k (from 1) is a filled box of the given size.
struct FixtureFrame {
  double width;
  double height;
  std::string body;  // the frame's drawing; empty: a box filling the frame
};
std::string fixtureSvg(const std::vector<FixtureFrame>& frames);

// Frame k of a symbol drawn by writeCatalogueArt is k units wide and 2 high, so a test can tell from a
// texture's width which entry it is (entry e is e + 1 wide).
std::string numberedFramesSvg(unsigned frameCount);

// An assets folder for the game: every catalogue symbol with exactly the frames the game needs (numbered
// as above) in <dir>/art, and the committed bitmap font in <dir>/fonts.
void writeCatalogueAssets(const std::filesystem::path& dir);

}  // namespace testing_support
