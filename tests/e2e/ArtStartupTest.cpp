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

// Generated hostile art: each file would crash the game, keep the SVG library busy for minutes or
// fill the memory. Each stops the start with one line naming the file, the symbol and the frame.
std::string nestedSvg(std::size_t depth) {
  std::string body;
  body.reserve(depth * 7 + 64);
  for (std::size_t i = 0; i < depth; ++i) body += "<g>";
  body += "<rect width=\"1\" height=\"1\"/>";
  for (std::size_t i = 0; i < depth; ++i) body += "</g>";
  return testing_support::fixtureSvg({{10, 10, body}});
}

// Seven levels of ten references each: a million rectangles drawn from a file of a few kilobytes.
std::string fanOutSvg() {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "width=\"10\" height=\"10\"><defs><rect id=\"r0\" width=\"1\" height=\"1\"/>";
  for (int level = 1; level <= 6; ++level) {
    svg += "<g id=\"r" + std::to_string(level) + "\">";
    for (int copy = 0; copy < 10; ++copy) svg += "<use xlink:href=\"#r" + std::to_string(level - 1) + "\"/>";
    svg += "</g>";
  }
  svg += "</defs><g id=\"frame-1\" data-width=\"10\" data-height=\"10\">";
  for (int copy = 0; copy < 10; ++copy) svg += "<use href=\"#r6\"/>";
  return svg + "</g></svg>";
}

std::string manyElementsSvg(std::size_t elements) {
  std::string body;
  for (std::size_t i = 0; i < elements; ++i) body += "<rect width=\"1\" height=\"1\"/>";
  return testing_support::fixtureSvg({{10, 10, {}}, {10, 10, body}});
}

// A frame that refers to itself through a definition: drawing it would never end.
std::string loopSvg() {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><defs><g id=\"a\"><use href=\"#b\"/></g>"
         "<g id=\"b\"><use href=\"#a\"/></g></defs>"
         "<g id=\"frame-1\" data-width=\"10\" data-height=\"10\"><use href=\"#a\"/></g></svg>";
}

std::string manyFramesSvg(unsigned frames, double side) {
  std::vector<testing_support::FixtureFrame> all(frames, testing_support::FixtureFrame{side, side, "<rect width=\"1\" height=\"1\"/>"});
  return testing_support::fixtureSvg(all);
}

TEST(ArtStartup, HostileArtStopsTheStartWithOneLineNamingFileSymbolAndFrame) {
  struct Case {
    const char* what;
    const char* symbol;
    std::function<std::string()> art;
    const char* reason;
  } cases[] = {
      {"nested 40,000 deep", "MEDIA_QuibSheet", [] { return nestedSvg(40'000); }, "nest more than 64 levels deep in frame-1"},
      {"a million references", "MEDIA_QuibSheet", fanOutSvg, "references expand to more than 250000 elements (passed in frame-1)"},
      {"references in a loop", "MEDIA_QuibSheet", loopSvg, "references expand to more than 250000 elements (passed in frame-1)"},
      {"too many elements", "MEDIA_QuibSheet", [] { return manyElementsSvg(120'000); }, "more than 100000 elements (passed in frame-2)"},
      {"a frame of 4000 x 4000", "MEDIA_UI_DATA", [] { return manyFramesSvg(1, 4000); }, "frame-1 is 4000 x 4000 pixels"},
      // Each frame is within the bounds; together they would take 30 GB.
      {"2,000 frames of 2,000 x 2,000", "MEDIA_UI_DATA", [] { return manyFramesSvg(2000, 2000); },
       "passes the texture budget"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CopiedAssets copy;
    testing_support::writeFile(copy.art(c.symbol), c.art());
    auto run = copy.run();
    EXPECT_EQ(run.exitStatus, 1) << run.errorOutput;
    auto lines = linesWith(run.errorOutput, c.symbol);
    ASSERT_EQ(lines.size(), 1u) << run.errorOutput;
    EXPECT_NE(lines[0].find(copy.art(c.symbol).string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("frame-"), std::string::npos) << lines[0];
  }
}

TEST(ArtStartup, OversizedGlyphPagesAndSoundsGetAClearLineNotACrash) {
  {
    // A PNG header that promises a page of 100,000 x 100,000 pixels (40 GB unpacked).
    CopiedAssets copy;
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29);
    testing_support::writeFile(copy.assets / "fonts" / "bitFont.png", header + std::string(64, '\0'));
    auto run = copy.run();
    EXPECT_EQ(run.exitStatus, 1);
    auto lines = linesWith(run.errorOutput, "bitFont.png");
    ASSERT_EQ(lines.size(), 1u) << run.errorOutput;
    EXPECT_NE(lines[0].find("100000 x 100000 pixels, more than the 4096"), std::string::npos) << lines[0];
  }
  {
    // A sound far larger than any clip: the effect stays silent with its reason, the game plays on.
    CopiedAssets copy;
    const std::filesystem::path clip = copy.assets / "sounds" / "SoundJump.ogg";
    std::filesystem::resize_file(clip, 64u * 1024 * 1024);
    auto run = copy.run({"--frames", "3"});
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    auto lines = linesWith(run.errorOutput, "SoundJump");
    ASSERT_GE(lines.size(), 1u) << run.errorOutput;
    EXPECT_NE(lines[0].find("bytes, more than the 16777216 a sound may have"), std::string::npos) << lines[0];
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
