/*
 * Checks the index of an art pack and the layout of its sheets, all in memory and without drawing
 * anything. An index lists scales, a scale its symbols, and a symbol its sheets and the frames cut
 * from them. The tests write an index as text and parse it back, spoil that text in one place at a
 * time to see it refused, choose a scale for a wanted sharpness and byte budget, and place frames
 * on sheets without overlap.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/art/ArtPack.h"

namespace {

// Builds a valid index whose limits are reached exactly. A frame lists its design size, sheet,
// position on the sheet, trim offset and pixel size: at scale 1 the 31 x 21 frame has a trim of 1
// and 30 x 20 pixels, so 1 + 30 = 31 just fits. Raising a number by one is then enough to make it
// invalid.
art::ArtPackIndex twoScales() {
  art::ArtPackIndex index;
  index.startSymbol = "MEDIA_Start";
  for (int scale : {1, 2}) {
    art::PackedScale packed{scale, {}};
    packed.symbols.push_back({"MEDIA_Start", {{800 * scale, 480 * scale}}, {{800, 480, 0, 0, 0, 0, 0, 800 * scale, 480 * scale}}});
    packed.symbols.push_back({"MEDIA_Two-Sheets",
                              {{30 * scale, 20 * scale}, {10 * scale, 10 * scale}},
                              {{31, 21, 0, 0, 0, 1 * scale, 1 * scale, 30 * scale, 20 * scale},
                               {11, 11, 1, 0, 0, 0, 0, 10 * scale, 10 * scale}}});
    index.scales.push_back(packed);
  }
  return index;
}

// The counts are asserted before the loops index both sides. A failed ASSERT leaves only this
// function, and the calling test goes on.
void expectSame(const art::ArtPackIndex& a, const art::ArtPackIndex& b) {
  ASSERT_EQ(a.startSymbol, b.startSymbol);
  ASSERT_EQ(a.scales.size(), b.scales.size());
  for (std::size_t s = 0; s < a.scales.size(); ++s) {
    ASSERT_EQ(a.scales[s].scale, b.scales[s].scale);
    ASSERT_EQ(a.scales[s].symbols.size(), b.scales[s].symbols.size());
    for (std::size_t y = 0; y < a.scales[s].symbols.size(); ++y) {
      const auto& x = a.scales[s].symbols[y];
      const auto& z = b.scales[s].symbols[y];
      EXPECT_EQ(x.name, z.name);
      ASSERT_EQ(x.sheets.size(), z.sheets.size());
      for (std::size_t k = 0; k < x.sheets.size(); ++k) {
        EXPECT_EQ(x.sheets[k].width, z.sheets[k].width);
        EXPECT_EQ(x.sheets[k].height, z.sheets[k].height);
      }
      ASSERT_EQ(x.frames.size(), z.frames.size());
      for (std::size_t f = 0; f < x.frames.size(); ++f) {
        const auto& p = x.frames[f];
        const auto& q = z.frames[f];
        // Compares all nine numbers of a frame at once.
        EXPECT_EQ(std::tie(p.designWidth, p.designHeight, p.sheet, p.sheetX, p.sheetY, p.trimX, p.trimY, p.pixelWidth, p.pixelHeight),
                  std::tie(q.designWidth, q.designHeight, q.sheet, q.sheetX, q.sheetY, q.trimX, q.trimY, q.pixelWidth, q.pixelHeight));
      }
    }
  }
}

TEST(ArtPackIndexTest, ItsTextReadsBackAsTheSameIndex) {
  const art::ArtPackIndex index = twoScales();
  std::string error;
  auto read = art::ArtPackIndex::parse(index.text(), error);
  ASSERT_TRUE(read) << error;
  expectSame(index, *read);
  // Writing the parsed index again must give the same text, which would also show a difference in
  // a field that expectSame doesn't compare.
  EXPECT_EQ(read->text(), index.text());
}

TEST(ArtPackIndexTest, TextThatIsNotAWholeConsistentIndexIsRefusedNamingTheLine) {
  const std::string good = twoScales().text();
  // Changes the first match only, which for sheets and frames is in the part for scale 1. If the
  // text to replace is not there, replace throws, so a case can't quietly test the unchanged text.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Two of the cases in numbers: on a sheet 10 wide, a frame of 10 pixels moved to x 1 ends at 11,
  // and a trim of 2 plus 30 pixels is 32 in a frame that is 31 wide.
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"another format", replaced("quib-art-pack 1", "quib-art-pack 2"), "line 1: not an art index"},
      {"empty", "", "line 1: not an art index"},
      {"a name that leaves the folder", replaced("symbol MEDIA_Two-Sheets", "symbol ../MEDIA"), "a symbol's name"},
      {"a frame past its sheet", replaced("frame 11 11 1 0 0 0 0 10 10", "frame 11 11 1 1 0 0 0 10 10"), "outside its sheet"},
      {"a frame on a sheet that is not there", replaced("frame 11 11 1 0 0 0 0 10 10", "frame 11 11 2 0 0 0 0 10 10"), "outside its sheet"},
      {"a trim past the frame", replaced("frame 31 21 0 0 0 1 1 30 20", "frame 31 21 0 0 0 2 1 30 20"), "outside its sheet or its frame"},
      {"a symbol cut short", good.substr(0, good.rfind("frame")), "the last symbol is cut short"},
      {"a negative number", replaced("sheet 30 20", "sheet -30 20"), "sides are whole numbers"},
      {"a scale out of range", replaced("scale 2", "scale 9"), "a scale is a whole number"},
      {"a scale twice", replaced("scale 2", "scale 1"), "scale 1 comes twice"},
      {"no start", replaced("start MEDIA_Start\n", ""), "no start symbol"},
      {"an unknown line", good + "colour red\n", "cannot read"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(art::ArtPackIndex::parse(c.text, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    // rfind with position 0 matches at the very start or not at all, so the error has to begin
    // with the line.
    EXPECT_EQ(error.rfind("art index line ", 0), 0u) << c.what << ": " << error;
  }
}

TEST(ArtPackIndexTest, ThePickedScaleIsTheSmallestAsSharpAsWantedThatFitsTheBudget) {
  art::ArtPackIndex index;
  index.startSymbol = "S";
  for (int scale : {1, 2, 3}) index.scales.push_back({scale, {}});
  // One 100 x 100 frame: 40,000 bytes at 1x, 160,000 at 2x, 360,000 at 3x.
  const std::vector<art::FrameSize> frame{{100, 100}};
  // A budget of 0 means no limit. Wanting 2.3 gives scale 3, but with 200,000 bytes only 2 fits,
  // and 360,000 is just enough for 3. Wanting 5 gets the largest there is, and a budget of 10,000
  // still gets scale 1, although that needs 40,000.
  const struct {
    double wanted;
    std::size_t budget;
    int scale;
  } cases[] = {
      {1, 0, 1},       {0.5, 0, 1},        {1.01, 0, 2},      {1.72, 0, 2},      {2, 0, 2},
      {2.3, 0, 3},     {5, 0, 3},          {2.3, 200'000, 2}, {3, 359'999, 2},   {3, 360'000, 3},
      {1.5, 100'000, 1}, {2, 10'000, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(index.pickScale(c.wanted, c.budget, frame), c.scale) << "wanted " << c.wanted << " budget " << c.budget;
  }
}

TEST(ArtPackLayoutTest, FramesLieApartInsideSheetsOfAtMostTheLargestSide) {
  std::vector<art::PackedFrame> frames;
  // Many of the game's sizes, and enough area for several sheets.
  for (int k = 0; k < 60; ++k) frames.push_back({0, 0, 0, 0, 0, 0, 0, 100 + (k * 37) % 900, 60 + (k * 53) % 1000});
  // The call writes the sheet and the position into the frames it is given, and returns the
  // sheets' sizes.
  const std::vector<art::PackedSheet> sheets = art::layOutSheets(frames);
  ASSERT_GT(sheets.size(), 1u);
  for (const auto& sheet : sheets) {
    EXPECT_LE(sheet.width, art::ArtPackIndex::MAX_SHEET_SIDE);
    EXPECT_LE(sheet.height, art::ArtPackIndex::MAX_SHEET_SIDE);
  }
  std::set<int> used;
  for (std::size_t a = 0; a < frames.size(); ++a) {
    const auto& f = frames[a];
    // Asserted because the sheet number is used as an index right below.
    ASSERT_LT(f.sheet, static_cast<int>(sheets.size()));
    used.insert(f.sheet);
    EXPECT_LE(f.sheetX + f.pixelWidth, sheets[static_cast<std::size_t>(f.sheet)].width);
    EXPECT_LE(f.sheetY + f.pixelHeight, sheets[static_cast<std::size_t>(f.sheet)].height);
    for (std::size_t b = a + 1; b < frames.size(); ++b) {
      const auto& g = frames[b];
      // Two frames are apart if they are on different sheets or one ends, across or down, where
      // the other begins or before. Touching edges are allowed.
      const bool apart = f.sheet != g.sheet || f.sheetX + f.pixelWidth <= g.sheetX || g.sheetX + g.pixelWidth <= f.sheetX ||
                         f.sheetY + f.pixelHeight <= g.sheetY || g.sheetY + g.pixelHeight <= f.sheetY;
      EXPECT_TRUE(apart) << "frames " << a << " and " << b;
    }
  }
  EXPECT_EQ(used.size(), sheets.size()) << "no empty sheet";
}

}  // namespace
