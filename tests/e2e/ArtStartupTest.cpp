#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "helpers/ArtFixtures.h"
#include "helpers/GameProcess.h"
#include "platform/art/ContactSheet.h"

using testing_support::runGame;
using testing_support::TempDir;

namespace {

// The build's assets copied (links followed), with small stand-in art for every symbol, so a case can
// break one file and know it is the one that start-up meets.
struct CopiedAssets {
  TempDir dir;
  std::filesystem::path assets = dir / "assets";
  CopiedAssets() {
    std::filesystem::copy(std::filesystem::path(QUIB_BUILD_DIR) / "assets", assets, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(assets / "art");
    testing_support::writeCatalogueAssets(assets);
  }
  std::filesystem::path art(const std::string& symbol) const { return assets / "art" / (symbol + ".svg"); }
  testing_support::GameRun run(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args{"--headless", "--fixed-step", "--frames", "1", "--assets", assets.string(),
                                  "--data-dir", (dir / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runGame(args);
  }
};

std::vector<std::string> linesWith(const std::string& output, const std::string& needle) {
  std::vector<std::string> found;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(needle) != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(ArtStartup, BrokenArtOrFontEndsTheStartWithOneLineNamingIt) {
  struct Case {
    const char* what;
    std::function<void(const CopiedAssets&)> breakIt;
    std::string named;  // the symbol or file the line must name
    const char* reason;
  } cases[] = {
      {"start image missing", [](const CopiedAssets& a) { std::filesystem::remove(a.art("MEDIA_BgStart")); },
       "MEDIA_BgStart", "the file is missing"},
      {"hub art missing", [](const CopiedAssets& a) { std::filesystem::remove(a.art("MEDIA_SelectCharScreen")); },
       "MEDIA_SelectCharScreen", "the file is missing"},
      {"hero sheet short",
       [](const CopiedAssets& a) { testing_support::writeFile(a.art("MEDIA_QuibSheet"), testing_support::numberedFramesSvg(38)); },
       "MEDIA_QuibSheet", "it has 38 frames, the game needs at least 39"},
      {"stage malformed", [](const CopiedAssets& a) { testing_support::writeFile(a.art("MEDIA_OfficeData"), "<svg><g id="); },
       "MEDIA_OfficeData", "malformed SVG"},
      {"bitmap font malformed",
       [](const CopiedAssets& a) { testing_support::writeFile(a.assets / "fonts" / "bitFont.fnt", "<font><chars>"); },
       "bitFont.fnt", "malformed descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CopiedAssets copy;
    c.breakIt(copy);
    auto run = copy.run();
    EXPECT_NE(run.exitStatus, 0);
    auto lines = linesWith(run.errorOutput, c.named);
    ASSERT_EQ(lines.size(), 1u) << run.errorOutput;
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(copy.assets.string()), std::string::npos) << "the line names the file: " << lines[0];
  }
}

TEST(ArtStartup, TheContactSheetShowsEveryBuiltVectorAndQuits) {
  CopiedAssets copy;
  auto sheet = copy.dir / "sheet.png";
  auto run = copy.run({"--contact-sheet", sheet.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
  int width = 0, height = 0;
  ASSERT_TRUE(testing_support::pngSize(sheet, width, height));
  EXPECT_EQ(width, art::ContactSheet::SHEET_WIDTH);
  // Thirty sections (the start image and 29 vectors) cannot fit in less than a title row each.
  EXPECT_GT(height, 30 * 30);
}

}  // namespace
