// The browser's art packer, where its libraries are installed: what a page decodes from the pack is
// what the desktop rasterises at the same scale.
#ifdef QUIB_ART_PACK_BINARY
#include <gtest/gtest.h>

#include "ArtPackWriter.h"
#include "SheetCodec.h"
#include "helpers/ArtFixtures.h"
#include "helpers/GameProcess.h"
#include "platform/art/ArtLibrary.h"
#include "platform/art/ArtPack.h"

using testing_support::fixtureSvg;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Source of the real symbols; the tests copy out of it and write only to their own temporary
// folders.
const std::filesystem::path GAME_ART = std::filesystem::path(QUIB_SOURCE_DIR) / "assets" / "art";

// gtest builds a new fixture for each test, so both folders start fresh and the broken art written
// by one test cannot reach the other.
struct ArtPackerTest : ::testing::Test {
  TempDir art;
  TempDir out;

  void SetUp() override {
    // Real art with antialiased, half-transparent edges, the start image, and frames large enough to
    // need two sheets.
    for (const char* symbol : {"MEDIA_ItemPoint1", "MEDIA_BgStart"}) {
      std::filesystem::copy_file(GAME_ART / (std::string(symbol) + ".svg"), art / (std::string(symbol) + ".svg"));
    }
    // Each frame shifts its rectangle by 30 units (x = 20, 50, 80), so a frame cut from the wrong
    // place shows other pixels. The last one ends at 80 + 1400 = 1480, still inside the 1500 wide
    // frame.
    std::vector<testing_support::FixtureFrame> large;
    for (int k = 0; k < 3; ++k) {
      large.push_back({1500, 1500,
                       "<rect x='" + std::to_string(20 + 30 * k) + "' y='40' width='1400' height='1400' fill='#2a8' opacity='0.6'/>"});
    }
    writeFile(art / "MEDIA_Large.svg", fixtureSvg(large));
  }
};

TEST_F(ArtPackerTest, FramesCutFromThePackAreTheRasterisersTexturesAtEveryScale) {
  artpack::PackFigures figures;
  // The fields go in declaration order: art folder, output folder, scales, start symbol, jobs.
  auto failure = artpack::pack({art.path(), out.path(), {1, 2}, "MEDIA_BgStart", 2}, figures);
  ASSERT_FALSE(failure) << *failure;
  std::string error;
  // The index is read back from the file rather than taken from the packer's memory, so writing
  // and parsing its text are tested as well.
  auto index = art::ArtPackIndex::parse(readFile(out / "art/index.txt"), error);
  ASSERT_TRUE(index) << error;
  EXPECT_EQ(index->startSymbol, "MEDIA_BgStart");
  const art::ArtLibrary library(art.path(), 2);
  bool sawSeveralSheets = false;
  for (int scale : {1, 2}) {
    const art::PackedScale* packed = index->at(scale);
    ASSERT_TRUE(packed);
    for (const std::string symbol : {"MEDIA_ItemPoint1", "MEDIA_BgStart", "MEDIA_Large"}) {
      SCOPED_TRACE(symbol + " at " + std::to_string(scale));
      const art::PackedSymbol* entry = packed->find(symbol);
      ASSERT_TRUE(entry);
      // Gathered over all symbols and scales: one symbol with two sheets is enough to prove that
      // frames are also found beyond sheet 0.
      sawSeveralSheets |= entry->sheets.size() > 1;
      std::vector<artpack::Image> sheets;
      for (std::size_t sheet = 0; sheet < entry->sheets.size(); ++sheet) {
        // Sheets are loaded in index order because placed.sheet below is used as a position in
        // this vector.
        auto image = artpack::readWebp(out / "art" / art::ArtPackIndex::sheetFile(scale, symbol, static_cast<int>(sheet)), error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, entry->sheets[sheet].width);
        EXPECT_EQ(image->height, entry->sheets[sheet].height);
        sheets.push_back(std::move(*image));
      }
      // The scale, the 0 and the trimming match what packScale passes to build. With other options
      // the sizes or the trim would differ even from a correct pack.
      const art::SymbolBuild native =
          library.build(std::vector{art::SymbolRequest{symbol, 1}}, art::BuildOptions{static_cast<double>(scale), 0, true}).front();
      // These have to be ASSERTs: the loop below dereferences native.frames and uses one frame
      // number for both lists.
      ASSERT_FALSE(native.error) << native.error->message();
      ASSERT_EQ(entry->frames.size(), native.frames->size());
      for (std::size_t frame = 0; frame < entry->frames.size(); ++frame) {
        const art::PackedFrame& placed = entry->frames[frame];
        const artpack::Image& sheet = sheets[static_cast<std::size_t>(placed.sheet)];
        const display::TexturePtr cut = art::cutFrame(placed, scale, sheet.argb, sheet.width);
        const display::Texture& want = *(*native.frames)[frame];
        // The rectangles a sprite is drawn at come from these, to the bit.
        EXPECT_EQ(cut->width(), want.width()) << "frame " << frame + 1;
        EXPECT_EQ(cut->height(), want.height());
        EXPECT_EQ(cut->content().x, want.content().x);
        EXPECT_EQ(cut->content().y, want.content().y);
        EXPECT_EQ(cut->content().width, want.content().width);
        EXPECT_EQ(cut->content().height, want.content().height);
        // The sizes must agree before the pixels are compared: a 2x3 and a 3x2 texture both hold 6
        // words and could compare equal as flat vectors.
        ASSERT_EQ(cut->pixelWidth(), want.pixelWidth());
        ASSERT_EQ(cut->pixelHeight(), want.pixelHeight());
        // Compared inside EXPECT_TRUE so that a mismatch prints the frame number and not the
        // contents of two pixel vectors.
        EXPECT_TRUE(cut->pixels() == want.pixels()) << "frame " << frame + 1 << " has other pixels";
      }
    }
  }
  EXPECT_TRUE(sawSeveralSheets);
  // The start image for the page, whole, at 1x and 2x.
  int width = 0, height = 0;
  ASSERT_TRUE(testing_support::pngSize(out / "start.png", width, height));
  EXPECT_EQ(std::pair(width, height), std::pair(800, 480));
  ASSERT_TRUE(testing_support::pngSize(out / "start@2x.png", width, height));
  EXPECT_EQ(std::pair(width, height), std::pair(1600, 960));
  ASSERT_EQ(figures.scales.size(), 2u);
  // Figures stand in the order of the requested scales, so entry 1 belongs to scale 2.
  EXPECT_GT(figures.scales[1].bytes, figures.scales[0].bytes);
}

TEST_F(ArtPackerTest, BrokenArtIsRefusedWithOneLineAndNoIndex) {
  // Each case pairs a label and an SVG with a fragment that the error line must contain.
  const struct {
    const char* what;
    std::string svg;
    std::string reason;
  } cases[] = {
      {"not well-formed", "<svg xmlns='http://www.w3.org/2000/svg'><g id='frame-1'", "MEDIA_Broken.svg: "},
      {"a gap in the frames", "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2'><g id='frame-2' data-width='2' data-height='2'/></svg>",
       "frame-1"},
      {"a frame too large", fixtureSvg({{5000, 10, {}}}), "frame-1"},
  };
  // Each round overwrites the same file, so just one defect is present at a time and the other
  // symbols in the folder stay valid.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(art / "MEDIA_Broken.svg", c.svg);
    // This runs the built program instead of calling pack, so the exit status and the text on the
    // error stream are covered too. Without --scales it packs 1 and 2.
    const auto run = runProgram(QUIB_ART_PACK_BINARY, {art.path().string(), out.path().string(), "MEDIA_BgStart", "--jobs", "2"});
    EXPECT_EQ(run.exitStatus, 1);
    // rfind with position 0 can match only at the very start, which makes this a starts-with test.
    EXPECT_EQ(run.errorOutput.rfind("quib-art-pack: cannot build MEDIA_Broken from " + (art / "MEDIA_Broken.svg").string() + ": ", 0), 0u)
        << run.errorOutput;
    EXPECT_NE(run.errorOutput.find(c.reason), std::string::npos) << run.errorOutput;
    // main adds the single newline itself, so the message passed up from the library must not
    // contain one.
    EXPECT_EQ(std::count(run.errorOutput.begin(), run.errorOutput.end(), '\n'), 1) << run.errorOutput;
    // pack clears its art folder when a scale fails, and it writes the index only after all scales
    // are done.
    EXPECT_FALSE(std::filesystem::exists(out / "art/index.txt"));
  }
  // Without the start image's symbol there is nothing for the page to show first.
  std::filesystem::remove(art / "MEDIA_Broken.svg");
  // The broken file is gone by now, which leaves the unknown start symbol as the one reason to
  // fail.
  const auto run = runProgram(QUIB_ART_PACK_BINARY, {art.path().string(), out.path().string(), "MEDIA_Missing"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errorOutput.find("the start image's symbol MEDIA_Missing is not in"), std::string::npos) << run.errorOutput;
}

}  // namespace
#endif
