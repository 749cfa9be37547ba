/*
 * Writes small SVG files into a temporary folder, has them drawn, and compares the textures by
 * size and pixel. A symbol's file goes through ArtLibrary::build, which answers with frames or
 * with an error. Where a reference drawing is needed, tests also call ArtDocument and
 * SvgRasteriser directly and compare the two results. Later tests add a scale, a byte budget,
 * trimming and packing, and a few work on a texture or the codec alone, without any art. Frames
 * count from 1 in the SVG and from 0 in the built vector, so frame-3 is entry 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "helpers/ArtFixtures.h"
#include "helpers/GameProcess.h"
#include "platform/art/ArtDocument.h"
#include "platform/art/ArtLibrary.h"
#include "platform/art/ArtPixelPack.h"
#include "platform/art/SvgRasteriser.h"

using testing_support::FixtureFrame;
using testing_support::fixtureSvg;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

constexpr std::uint32_t TRANSPARENT = 0x00000000;
// Pixels are 32 bits with alpha in the top byte, then red, green and blue. Alpha is straight, so a
// colour isn't darkened by its transparency.
constexpr std::uint32_t OPAQUE_RED = 0xffff0000;

// A new folder and library for each test. The order of the members matters: library is initialised
// from dir's path, so dir has to be declared, and with that constructed, before it.
struct ArtLibraryTest : ::testing::Test {
  TempDir dir;
  art::ArtLibrary library{dir.path()};

  void write(const std::string& symbol, const std::string& svg) { writeFile(dir / (symbol + ".svg"), svg); }
  // Asks for one symbol. With the default of one frame a file without frames still fails, which
  // the "no frames" case below relies on.
  art::SymbolBuild build(const std::string& symbol, std::size_t minimumFrames = 1) {
    return library.build(art::SymbolRequest{symbol, minimumFrames});
  }
};

// Frames of 2 x 2 under exactly these ids.
std::string framesWithIds(std::initializer_list<const char*> ids) {
  // The ids go in as given, repeats and gaps included, so that a caller can make a file whose
  // frame numbering is wrong.
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2'>";
  for (const char* id : ids) svg += std::string("<g id='") + id + "' data-width='2' data-height='2'/>";
  return svg + "</svg>";
}

// Compares the four channels one by one and lets each differ by 1, since rounding half coverage
// may give 0x7f or 0x80. So 0x7f00ff00 is near 0x8000ff00, but 0x7e00ff00 is not. Comparing whole
// numbers would not do: a step of 1 in alpha is a difference of 0x01000000.
bool near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 1) return false;
  }
  return true;
}

TEST_F(ArtLibraryTest, EachFrameBecomesABitmapOfItsSizeRoundedUp) {
  // Both sides round up on their own: 10.2 x 5.5 gives 11 x 6, 40 x 12.01 gives 40 x 13, and 0.3 x
  // 0.3 still gets one whole pixel. The 8 x 3 frame shows that whole sizes don't grow.
  write("MEDIA_Sizes", fixtureSvg({{10.2, 5.5, {}}, {8, 3, {}}, {0.3, 0.3, {}}, {40, 12.01, {}}}));
  auto built = build("MEDIA_Sizes");
  ASSERT_FALSE(built.error) << built.error->message();
  struct Size {
    int width, height;
  } expected[] = {{11, 6}, {8, 3}, {1, 1}, {40, 13}};
  // Stops the test when the count is wrong, because the loop below indexes the frames by the
  // expected table.
  ASSERT_EQ(built.frames->size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ((*built.frames)[i]->width(), expected[i].width) << "entry " << i;
    EXPECT_EQ((*built.frames)[i]->height(), expected[i].height) << "entry " << i;
  }
}

TEST_F(ArtLibraryTest, ArtOutsideTheFrameIsCutOffAndTheRestStaysTransparent) {
  // A bar reaching from left of the origin into the frame, one poking above it, a half-transparent square.
  write("MEDIA_Clip", fixtureSvg({{10, 10,
                                   "<rect x='-10' y='2' width='15' height='3' fill='#ff0000'/>"
                                   "<rect x='8' y='-6' width='2' height='7' fill='#ff0000'/>"
                                   "<rect x='6' y='6' width='2' height='2' fill='#00ff00' fill-opacity='0.5'/>"}}));
  auto built = build("MEDIA_Clip");
  ASSERT_FALSE(built.error) << built.error->message();
  const auto& texture = *built.frames->front();
  ASSERT_EQ(texture.width(), 10);
  // Row 3 runs through the bar, which covers y 2 to 4. The bar starts at x -10 and is 15 wide, so
  // it ends at x 5. Were it moved to start at 0 instead of being cut, all ten pixels would be red.
  for (int x = 0; x < 10; ++x) {
    // The bar's part left of the origin is not shifted into view: only x 0 to 4 are covered.
    EXPECT_EQ(texture.pixelAt(x, 3), x < 5 ? OPAQUE_RED : TRANSPARENT) << "x " << x;
  }
  // The poking bar runs from y -6 to y 1, so row 0 is the only one of its rows inside the frame.
  EXPECT_EQ(texture.pixelAt(8, 0), OPAQUE_RED);   // the part below the top edge is kept
  EXPECT_EQ(texture.pixelAt(8, 1), TRANSPARENT);  // and nothing of what lay above moves down
  EXPECT_EQ(texture.pixelAt(0, 0), TRANSPARENT);
  EXPECT_EQ(texture.pixelAt(9, 9), TRANSPARENT);
  // Straight alpha: half-covered green keeps its full colour value.
  EXPECT_TRUE(near(texture.pixelAt(6, 6), 0x8000ff00)) << std::hex << texture.pixelAt(6, 6);
}

TEST_F(ArtLibraryTest, AFrameShowsOnlyItsOwnArt) {
  write("MEDIA_Two", fixtureSvg({{4, 4, "<rect width='4' height='4' fill='#ff0000'/>"},
                                 {4, 4, "<rect x='2' width='2' height='4' fill='#0000ff'/>"}}));
  auto built = build("MEDIA_Two", 2);
  ASSERT_FALSE(built.error) << built.error->message();
  EXPECT_EQ((*built.frames)[0]->pixelAt(0, 0), OPAQUE_RED);
  // The second frame's own art starts at x 2, so colour at (0, 0) could only have come from the
  // first frame.
  EXPECT_EQ((*built.frames)[1]->pixelAt(0, 0), TRANSPARENT);
  EXPECT_EQ((*built.frames)[1]->pixelAt(3, 3), 0xff0000ffu);
}

// Each case makes one kind of unusable file, or none, and looks for a phrase of the reason instead
// of the full text, so the wording round it may change.
TEST_F(ArtLibraryTest, BrokenArtIsAnErrorNamingSymbolFileAndReason) {
  const std::string box = "<rect width='2' height='2'/>";
  struct Case {
    const char* what;
    std::optional<std::string> svg;  // nothing: no file at all
    std::size_t minimumFrames;
    const char* reason;
  } cases[] = {
      {"missing file", std::nullopt, 1, "the file is missing"},
      {"not XML", std::string("<svg><g id=\"frame-1\" data-width=\"2\""), 1, "malformed SVG"},
      {"not an SVG", std::string("<html><g id='frame-1' data-width='2' data-height='2'/></html>"), 1, "not <svg>"},
      {"frame without width", "<svg xmlns='http://www.w3.org/2000/svg'><g id='frame-1' data-height='2'>" + box + "</g></svg>",
       1, "frame-1 has no data-width"},
      {"unreadable height", "<svg xmlns='http://www.w3.org/2000/svg'><g id='frame-1' data-width='2' data-height='tall'/></svg>",
       1, "frame-1 has an unusable data-height 'tall'"},
      {"zero size", "<svg xmlns='http://www.w3.org/2000/svg'><g id='frame-1' data-width='0' data-height='2'/></svg>", 1,
       "unusable data-width '0'"},
      {"gap in the frames", framesWithIds({"frame-1", "frame-3"}), 1, "frame-2 is missing"},
      {"frame twice", framesWithIds({"frame-1", "frame-1"}), 1, "frame-1 appears twice"},
      {"too few frames", fixtureSvg({{2, 2, {}}, {2, 2, {}}}), 3, "it has 2 frames, the game needs at least 3"},
      {"text in the art", fixtureSvg({{2, 2, {}}, {2, 2, "<text x='0' y='2'>Hi</text>"}}), 1,
       "<text> element in frame-2"},
      {"no frames", std::string("<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2'/>"), 1,
       "it has 0 frames, the game needs at least 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string symbol = "MEDIA_Broken";
    // All cases share one symbol, so the file of the case before has to go; otherwise a case
    // without svg would read that one. Removing a file that isn't there is no error.
    std::filesystem::remove(dir / (symbol + ".svg"));
    if (c.svg) write(symbol, *c.svg);
    auto built = build(symbol, c.minimumFrames);
    // A failed build has an error and no frames at all, even when some of the frames could be
    // drawn, as in "text in the art", where frame-1 is fine.
    EXPECT_FALSE(built.frames);
    ASSERT_TRUE(built.error);
    EXPECT_EQ(built.error->symbol, symbol);
    EXPECT_EQ(built.error->file, dir / (symbol + ".svg"));
    EXPECT_NE(built.error->reason.find(c.reason), std::string::npos) << built.error->reason;
    // The message has to stand alone as one line of a log: symbol, full path and reason, without a
    // line break.
    const std::string line = built.error->message();
    EXPECT_NE(line.find(symbol), std::string::npos);
    EXPECT_NE(line.find((dir / (symbol + ".svg")).string()), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

TEST_F(ArtLibraryTest, ABatchKeepsRequestOrderAndAFailureStaysWithItsSymbol) {
  write("MEDIA_A", testing_support::numberedFramesSvg(3));
  write("MEDIA_C", testing_support::numberedFramesSvg(5));
  // MEDIA_B has no file and stands in the middle, so a result that was dropped or moved up would
  // put MEDIA_C's frames at index 1.
  auto built = library.build({{"MEDIA_A", 3}, {"MEDIA_B", 1}, {"MEDIA_C", 5}});
  ASSERT_EQ(built.size(), 3u);
  ASSERT_TRUE(built[0].frames);
  ASSERT_TRUE(built[2].frames);
  EXPECT_FALSE(built[1].frames);
  ASSERT_TRUE(built[1].error);
  EXPECT_EQ(built[1].error->symbol, "MEDIA_B");
  for (auto [index, count] : {std::pair{0, 3}, std::pair{2, 5}}) {
    ASSERT_EQ(built[index].frames->size(), static_cast<std::size_t>(count));
    // Frame n of the numbered art is n wide, so the widths show the order of the frames as well as
    // their number: entry 0 is 1 wide, entry 4 is 5 wide.
    for (int entry = 0; entry < count; ++entry) EXPECT_EQ((*built[index].frames)[entry]->width(), entry + 1);
  }
}

TEST_F(ArtLibraryTest, WorkerThreadsDrawTheSamePixelsAsOneThread) {
  std::vector<FixtureFrame> frames;
  // Widths run from 21 to 57, and the circle's place and radius change with k, so neighbouring
  // frames differ and a swapped pair would show. The soft, partly transparent edges make the
  // comparison sensitive to how a frame is drawn.
  for (int k = 1; k <= 37; ++k) {
    frames.push_back({20.0 + k, 16, "<circle cx='" + std::to_string(k % 9 + 4) + "' cy='8' r='" + std::to_string(3 + k % 5) +
                                        "' fill='#ffb62e' stroke='#2a2140' stroke-width='2' opacity='0.8'/>"});
  }
  write("MEDIA_Many", fixtureSvg(frames));
  write("MEDIA_Few", fixtureSvg({frames[0], frames[1]}));
  // One large and one small symbol in the same batch, so the workers' frames have to find their
  // way back to the right symbol as well as the right entry.
  const std::vector<art::SymbolRequest> requests{{"MEDIA_Many", 37}, {"MEDIA_Few", 2}};
  // The second argument is the number of threads. The run with 1 is the reference for the run with
  // 8, and the pixels must be equal, not just near.
  auto alone = art::ArtLibrary(dir.path(), 1).build(requests);
  auto shared = art::ArtLibrary(dir.path(), 8).build(requests);
  for (std::size_t symbol = 0; symbol < requests.size(); ++symbol) {
    // Both builds must have frames before they are dereferenced; a failed one would otherwise
    // crash the test instead of failing it.
    ASSERT_TRUE(alone[symbol].frames && shared[symbol].frames);
    ASSERT_EQ(alone[symbol].frames->size(), shared[symbol].frames->size());
    for (std::size_t entry = 0; entry < alone[symbol].frames->size(); ++entry) {
      EXPECT_EQ((*alone[symbol].frames)[entry]->pixels(), (*shared[symbol].frames)[entry]->pixels())
          << requests[symbol].symbol << " entry " << entry;
    }
  }
}

TEST_F(ArtLibraryTest, AWorkersKeptBitmapShowsNothingOfTheFrameBeforeIt) {
  // Each frame drawn after an opaque one, into the same scratch: when it fits the kept bitmap that is
  // cleared and reused, when much smaller or larger it is made again. Either way the frame must look
  // as when drawn into a fresh bitmap, plain, trimmed or packed.
  const std::vector<FixtureFrame> frames{
      {60, 40, {}},                                                   // 1: opaque, fills the frame
      {60, 40, "<circle cx='30' cy='20' r='6' fill='#2a2140'/>"},     // 2: same size, mostly transparent
      {50, 30, "<rect x='40' y='0' width='10' height='4' fill='#ffb62e' opacity='0.5'/>"},  // 3: a bit smaller
      {8, 6, "<rect x='1' y='1' width='2' height='2' fill='#ff0000'/>"},  // 4: far smaller
      {90, 50, "<rect x='80' y='40' width='10' height='10' fill='#00ff00'/>"},  // 5: larger
  };
  write("MEDIA_Kept", fixtureSvg(frames));
  std::string error;
  auto document = art::ArtDocument::read(dir / "MEDIA_Kept.svg", error);
  ASSERT_TRUE(document) << error;
  // The rasteriser gets the excerpt of all five frames as text. The file's path goes along with
  // it, though the text is not read from there.
  auto rasteriser = art::SvgRasteriser::openText(document->excerpt(1, frames.size()), dir / "MEDIA_Kept.svg", error);
  ASSERT_TRUE(rasteriser) << error;
  struct Case {
    const char* name;
    // In the list below the second value switches trimming on and the third packing, as the names
    // say.
    art::SvgRasteriser::Raster raster;
  } cases[] = {{"plain", {1.5, false, false}}, {"trimmed", {2, true, false}}, {"trimmed and packed", {2, true, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One scratch for all frames of a case, so its bitmap passes through the sizes in order. A new
    // one per frame would leave nothing to reuse.
    art::SvgRasteriser::Scratch scratch;
    // Starts at 2 because frame 1 is the opaque one that is drawn before each of the others.
    for (std::size_t frame = 2; frame <= frames.size(); ++frame) {
      SCOPED_TRACE(frame);
      // Draws into the kept scratch, or into a bitmap of its own when kept is null. The lambda
      // returns a texture, so it can't use ASSERT_TRUE, which returns without a value; its callers
      // assert on the result instead.
      auto drawn = [&](std::size_t number, art::SvgRasteriser::Scratch* kept) {
        auto texture = rasteriser->render(number, document->frame(number), document->documentWidth,
                                          document->documentHeight, c.raster, error, kept);
        EXPECT_TRUE(texture) << error;
        return texture;
      };
      // Fills the scratch with opaque pixels straight before the frame under test. Without this,
      // frame 3 would follow the mostly transparent frame 2, and a leftover could go unseen.
      ASSERT_TRUE(drawn(1, &scratch));
      auto reused = drawn(frame, &scratch);
      auto fresh = drawn(frame, nullptr);
      ASSERT_TRUE(reused && fresh);
      // Sizes are compared too: when trimming, a leftover pixel would count as content and make
      // the kept area larger.
      EXPECT_EQ(reused->pixelWidth(), fresh->pixelWidth());
      EXPECT_EQ(reused->pixelHeight(), fresh->pixelHeight());
      EXPECT_EQ(reused->pixels(), fresh->pixels());
    }
  }
}

TEST_F(ArtLibraryTest, FramesDrawnApartLookAsInTheWholeFile) {
  // Shared definitions (a gradient, a shape that uses another definition), a frame reusing a shape that
  // lives in another frame, and a style sheet: each worker parses only its frames, which must not show.
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='24' height='24'>"
      "<defs><style>.ink{fill:#2a2140}</style>"
      "<linearGradient id='glow'><stop offset='0' stop-color='#ffb62e'/><stop offset='1' stop-color='#7df9ff'/></linearGradient>"
      "<rect id='plate' width='20' height='10' fill='url(#glow)'/>"
      "<g id='badge'><use href='#plate'/><circle class='ink' cx='10' cy='5' r='3'/></g>"
      "<rect id='unused' width='24' height='24' fill='#ff0000'/></defs>";
  // Frames 3, 6, 9 and 12 reuse the star that is drawn in frame 1, and the badge moves with k: in
  // frame 3 it is at (3, 11), in frame 4 at (0, 12). A frame drawn from the wrong part of the file
  // would therefore differ.
  for (int k = 1; k <= 12; ++k) {
    svg += "<g id='frame-" + std::to_string(k) + "' data-width='24' data-height='24'>";
    if (k == 1) svg += "<path id='star' d='M12 2 L15 10 L23 10 L16 15 L19 23 L12 18 L5 23 L8 15 L1 10 L9 10 Z' fill='#4caf50'/>";
    if (k % 3 == 0) svg += "<use xlink:href='#star' opacity='0.6'/>";
    svg += "<use href='#badge' x='" + std::to_string(k % 4) + "' y='" + std::to_string(k % 5 + 8) + "'/></g>";
  }
  svg += "</svg>";
  write("MEDIA_Shared", svg);
  // Eight threads for twelve frames, so that the file is split up between workers.
  auto built = art::ArtLibrary(dir.path(), 8).build(art::SymbolRequest{"MEDIA_Shared", 12});
  ASSERT_FALSE(built.error) << built.error->message();
  std::string error;
  auto document = art::ArtDocument::read(dir / "MEDIA_Shared.svg", error);
  // The reference is a rasteriser that has the whole file, so no definition can be absent from it.
  auto whole = art::SvgRasteriser::open(dir / "MEDIA_Shared.svg", error);
  ASSERT_TRUE(document && whole) << error;
  for (std::size_t frame = 1; frame <= 12; ++frame) {
    // Frames are rendered by their number from 1, while the built vector is indexed from 0.
    auto expected = whole->render(frame, document->frame(frame), 24, 24, error);
    ASSERT_TRUE(expected) << error;
    EXPECT_EQ((*built.frames)[frame - 1]->pixels(), expected->pixels()) << "frame " << frame;
  }
  // The excerpt for frame 2 shows that the split is real: if it were simply the whole file, the
  // pixels above would match as well and prove nothing.
  EXPECT_EQ(document->excerpt(2, 2).find("unused"), std::string::npos);  // what no frame uses stays out
  EXPECT_EQ(document->excerpt(2, 2).find("frame-3"), std::string::npos);
  EXPECT_NE(document->excerpt(3, 3).find("frame-1"), std::string::npos);  // it reuses frame 1's star
}

}  // namespace

namespace {

// Adds build options to the fixture. buildAt sends a batch of one and takes its only result; used,
// when given, receives the scale the build settled on.
struct RenderScaleTest : ArtLibraryTest {
  art::SymbolBuild buildAt(const std::string& symbol, art::BuildOptions options, double* used = nullptr) {
    return library.build({art::SymbolRequest{symbol, 1}}, options, used).front();
  }
};

TEST_F(RenderScaleTest, AFrameKeepsItsDesignSizeAndGainsPixelsWithTheScale) {
  write("MEDIA_Box", fixtureSvg({{10, 6, "<rect x='0' y='0' width='5' height='6' fill='#ff0000'/>"}}));
  // Pixel sizes round up from the scaled size: at 2.25 the frame of 10 x 6 is 22.5 x 13.5 and
  // becomes 23 x 14.
  struct Case {
    double scale;
    int pixelWidth, pixelHeight;
  } cases[] = {{1, 10, 6}, {2, 20, 12}, {2.25, 23, 14}, {0.5, 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // The options are scale, byte budget and trimming. A budget of 0 sets no limit, or the scale
    // of 2 would not give its full 20 x 12 pixels.
    auto built = buildAt("MEDIA_Box", {c.scale, 0, false});
    ASSERT_FALSE(built.error) << built.error->message();
    const auto& texture = *built.frames->front();
    EXPECT_EQ(texture.width(), 10) << "rules and rectangles read the design size";
    EXPECT_EQ(texture.height(), 6);
    EXPECT_EQ(texture.pixelWidth(), c.pixelWidth);
    EXPECT_EQ(texture.pixelHeight(), c.pixelHeight);
    // The red half covers the left half of the pixels too, at every scale.
    EXPECT_EQ(texture.pixelAt(0, 0), OPAQUE_RED);
    // The last pixel of the row is well past the red edge at each scale; at 2.25 the edge is at
    // 11.25 and this is pixel 22.
    EXPECT_EQ(texture.pixelAt(texture.pixelWidth() - 1, 0), TRANSPARENT);
  }
}

TEST_F(RenderScaleTest, TrimmingKeepsTheContentWhereItWasInDesignUnits) {
  // A 4 x 2 red box at (10, 20) in a 40 x 30 frame; nothing else drawn.
  write("MEDIA_Island", fixtureSvg({{40, 30, "<rect x='10' y='20' width='4' height='2' fill='#ff0000'/>"},
                                    {8, 8, "<g/>"}}));
  // At scale 2 the box covers pixels 20 to 27 across and 40 to 43 down. With the border the kept
  // area begins at pixel (19, 39).
  auto built = buildAt("MEDIA_Island", {2, 0, true});
  ASSERT_FALSE(built.error) << built.error->message();
  const auto& island = *built.frames->front();
  EXPECT_EQ(island.width(), 40);
  EXPECT_EQ(island.height(), 30);
  // 8 x 4 pixels of box and one transparent pixel round it.
  EXPECT_EQ(island.pixelWidth(), 10);
  EXPECT_EQ(island.pixelHeight(), 6);
  // The content rectangle is the kept area in design units: 19 / 2 = 9.5, 39 / 2 = 19.5, and a
  // width of 10 / 2 = 5. Whoever draws the texture needs it to put the trimmed pixels back in
  // their place.
  EXPECT_FLOAT_EQ(island.content().x, 9.5f);
  EXPECT_FLOAT_EQ(island.content().y, 19.5f);
  EXPECT_FLOAT_EQ(island.content().width, 5);
  EXPECT_EQ(island.pixelAt(0, 0), TRANSPARENT);
  EXPECT_EQ(island.pixelAt(1, 1), OPAQUE_RED);
  // The full frame would take 80 x 60 x 4 = 19,200 bytes, so the limit is 960; the kept 10 x 6
  // pixels take 240.
  EXPECT_LT(island.byteSize(), std::size_t{80 * 60 * 4} / 20) << "the transparent rest is not kept";
  // A frame with nothing drawn still has a size and one transparent pixel.
  const auto& empty = *(*built.frames)[1];
  // The single pixel keeps an empty frame a valid texture, so drawing it needs no special case.
  EXPECT_EQ(empty.width(), 8);
  EXPECT_EQ(empty.pixelWidth(), 1);
  EXPECT_EQ(empty.pixelAt(0, 0), TRANSPARENT);
}

TEST_F(RenderScaleTest, TheBudgetCapsTheScaleOfTheWholeBuild) {
  write("MEDIA_Wide", fixtureSvg({{100, 100, {}}, {100, 100, {}}}));
  // Two frames of 100 x 100 at scale 2 need 2 x 200 x 200 x 4 = 320,000 bytes.
  double used = 0;
  // The budget is exactly what scale 2 needs, so this also checks that reaching the limit still
  // counts as within it.
  auto roomy = buildAt("MEDIA_Wide", {2, 320000, false}, &used);
  ASSERT_FALSE(roomy.error);
  EXPECT_DOUBLE_EQ(used, 2) << "within the budget the window's scale is kept";
  // 80,000 bytes is just what both frames need at scale 1. The budget is for the frames together:
  // taken per frame, it would allow a scale of about 1.41.
  auto tight = buildAt("MEDIA_Wide", {2, 80000, false}, &used);
  ASSERT_FALSE(tight.error);
  EXPECT_LE(used, 1.0);
  // The scale may end a little under 1, but must not drop far below what the budget allows.
  EXPECT_GT(used, 0.9);
  std::size_t bytes = 0;
  for (const auto& frame : *tight.frames) bytes += frame->byteSize();
  EXPECT_LE(bytes, 80000u);
  EXPECT_EQ(tight.frames->front()->width(), 100) << "a capped texture is drawn scaled, at its design size";
}

// New pixels are put into the existing texture object, so whoever holds a pointer to it sees them
// without being told.
TEST(TextureTest, AdoptedPixelsReachEverySharedOwnerUnderANewIdentity) {
  auto shared = std::make_shared<const display::Texture>(4, 4, std::vector<std::uint32_t>(16, OPAQUE_RED));
  const display::TexturePtr held = shared;  // a sprite's reference
  const std::uint64_t before = held->id();
  // Design size 4 x 4 and the content rectangle stay as they were, with 8 x 8 pixels behind them:
  // the same picture at twice the scale.
  display::Texture sharper(4, 4, {0, 0, 4, 4}, 8, 8, std::vector<std::uint32_t>(64, 0xff00ff00));
  // The call goes through a pointer to a const texture: holders can't change the picture
  // otherwise, yet its pixels can be replaced.
  shared->adoptPixels(std::move(sharper));
  EXPECT_EQ(held->width(), 4);
  EXPECT_EQ(held->pixelWidth(), 8);
  EXPECT_EQ(held->pixelAt(7, 7), 0xff00ff00u);
  EXPECT_NE(held->id(), before) << "a renderer's copy under the old identity must not be reused";
}

TEST_F(RenderScaleTest, PackedFramesGiveBackTheSamePixelsForEveryRead) {
  write("MEDIA_Soft", fixtureSvg({{30, 20, "<circle cx='12' cy='10' r='7' fill='#ffb62e' stroke='#2a2140' opacity='0.7'/>"},
                                  {12, 12, "<rect x='2' y='2' width='8' height='8' fill='#2a2140'/>"}}));
  const std::vector<art::SymbolRequest> requests{{"MEDIA_Soft", 2}};
  // The two builds differ in the last option alone, which asks for packing. The plain one gives
  // the expected pixels.
  auto plain = library.build(requests, {2, 0, true, nullptr, false}).front();
  auto packed = library.build(requests, {2, 0, true, nullptr, true}).front();
  ASSERT_TRUE(plain.frames && packed.frames);
  ASSERT_EQ(plain.frames->size(), packed.frames->size());
  for (std::size_t entry = 0; entry < plain.frames->size(); ++entry) {
    SCOPED_TRACE(entry);
    const display::Texture& expected = *(*plain.frames)[entry];
    const display::Texture& frame = *(*packed.frames)[entry];
    // Without the codec a build that asks for packing still succeeds and its frames stay plain, so
    // the rest of the test holds either way.
    EXPECT_EQ(frame.isPacked(), art::ArtPixelPack::available());
    EXPECT_EQ(frame.pixelWidth(), expected.pixelWidth());
    EXPECT_EQ(frame.byteSize(), expected.byteSize()) << "the size counts the pixels the renderer will hold";
    // An upload reads into scratch and leaves the texture packed, read after read.
    for (int read = 0; read < 2; ++read) {
      // A new scratch for each read, so the second can't succeed on pixels the first one left
      // there.
      std::vector<std::uint32_t> scratch;
      const std::uint32_t* pixels = frame.readPixels(scratch);
      ASSERT_NE(pixels, nullptr);
      // Reads as many pixels as the plain frame has, from a bare pointer that carries no length;
      // this is why the pointer is asserted just before.
      EXPECT_TRUE(std::equal(expected.pixels().begin(), expected.pixels().end(), pixels));
      EXPECT_EQ(frame.isPacked(), art::ArtPixelPack::available());
    }
    EXPECT_EQ(frame.pixels(), expected.pixels());
  }
}

TEST(TextureTest, DroppedPixelsAreGoneWhetherPackedOrNot) {
  for (bool pack : {false, true}) {
    SCOPED_TRACE(pack);
    display::Texture texture(4, 4, std::vector<std::uint32_t>(16, OPAQUE_RED));
    // With no codec the texture stays readable after this call, and the test then goes through the
    // plain path twice.
    if (pack) texture.pack(art::ArtPixelPack::get());
    ASSERT_TRUE(texture.hasPixels());
    texture.dropPixels();
    std::vector<std::uint32_t> scratch;
    // A texture without pixels is a normal state, not an error: readPixels answers with null even
    // though a scratch was offered.
    EXPECT_FALSE(texture.hasPixels());
    EXPECT_EQ(texture.readPixels(scratch), nullptr) << "the renderer waits for the art to be rasterised again";
  }
}

TEST(ArtPixelPackTest, ADamagedPackIsRefusedNotReadAsPixels) {
  // Packing can't be tested without the codec, so the test is skipped and not counted as passed.
  if (!art::ArtPixelPack::available()) GTEST_SKIP() << "built without the codec";
  std::vector<std::uint32_t> pixels(64 * 64);
  // The cast keeps the low 32 bits of the product. As the factor is odd, all 4,096 values differ,
  // so a pixel put in the wrong place makes the comparison fail.
  for (std::size_t index = 0; index < pixels.size(); ++index) pixels[index] = static_cast<std::uint32_t>(index * 2654435761u);
  auto packed = art::ArtPixelPack::get().pack(pixels);
  ASSERT_FALSE(packed.empty());
  std::vector<std::uint32_t> back;
  ASSERT_TRUE(art::ArtPixelPack::get().unpack(packed, pixels.size(), back));
  EXPECT_EQ(back, pixels);
  // The caller says how many pixels it expects. The pack itself is whole here, but holds 4,096 and
  // not 4,097, and is refused instead of filling the rest with something.
  EXPECT_FALSE(art::ArtPixelPack::get().unpack(packed, pixels.size() + 1, back)) << "a pack of another size";
  // Half of the data is still a proper beginning, so the unpacking has to notice that the end is
  // absent.
  packed.resize(packed.size() / 2);
  EXPECT_FALSE(art::ArtPixelPack::get().unpack(packed, pixels.size(), back)) << "a cut pack";
}

}  // namespace
