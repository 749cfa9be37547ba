/*
 * Checks a bitmap font from its XML descriptor to the quads it lays out. Most tests parse a small
 * descriptor held in a string, together with a texture that has a size but no pixels, so expected
 * positions can be worked out by hand. Broken variants are made by replacing one piece of that
 * text, and each must be refused with a message naming its problem. Another test loads the shipped
 * font from disk, and the last one adds a larger version of the face and checks which page
 * supplies the pixels.
 */
#include <gtest/gtest.h>

#include "helpers/GameProcess.h"
#include "platform/Platform.h"
#include "platform/display/BitmapFont.h"

using display::BitmapFont;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// A 64 x 32 page with A, B, ?, space and é; A followed by B is kerned by -2.
const std::string GOOD = R"(<?xml version="1.0"?>
<font>
  <info face="testFont" size="10"/>
  <common lineHeight="12" base="9" scaleW="64" scaleH="32" pages="1"/>
  <pages><page id="0" file="test.png"/></pages>
  <chars count="5">
    <char id="65" x="0" y="0" width="8" height="10" xoffset="1" yoffset="2" xadvance="9" page="0"/>
    <char id="66" x="10" y="0" width="7" height="10" xoffset="0" yoffset="2" xadvance="8" page="0"/>
    <char id="63" x="20" y="0" width="6" height="10" xoffset="0" yoffset="2" xadvance="7" page="0"/>
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="4" page="0"/>
    <char id="233" x="30" y="0" width="7" height="12" xoffset="0" yoffset="0" xadvance="8" page="0"/>
  </chars>
  <kernings count="1"><kerning first="65" second="66" amount="-2"/></kernings>
</font>)";

// The default size matches the scaleW and scaleH of GOOD. The pixel list is empty because parsing
// and layout are checked here by geometry alone.
display::TexturePtr page(int width = 64, int height = 32) {
  return std::make_shared<display::Texture>(width, height, std::vector<std::uint32_t>{});
}

// Changes the first occurrence only. A piece that is not found fails the test, so a case cannot
// quietly run on an unmodified descriptor.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Uses a non-fatal check because a fatal one cannot be used in a function that returns a value;
// callers assert on the result before using it.
std::shared_ptr<BitmapFont> goodFont() {
  std::string problem;
  auto font = BitmapFont::parse(GOOD, page(), problem);
  EXPECT_TRUE(font) << problem;
  return font;
}

TEST(BitmapFont, LaysGlyphsOutByOffsetAdvanceAndKerning) {
  auto font = goodFont();
  ASSERT_TRUE(font);
  EXPECT_EQ(font->faceName(), "testFont");
  // Size 10 is the size the face was drawn at, so descriptor units come out unscaled.
  auto text = font->layout("AB", 10, 0xff123456, 0);
  ASSERT_EQ(text.quads.size(), 2u);
  const auto& a = text.quads[0];
  const auto& b = text.quads[1];
  // A quad holds a plain pointer to its texture and does not keep it alive; the ownedTextures
  // checked at the end do that.
  EXPECT_EQ(a.texture, font->page().get());
  EXPECT_EQ(a.tint, 0xff123456u);
  EXPECT_FLOAT_EQ(a.source.x, 0);
  EXPECT_FLOAT_EQ(a.source.width, 8);
  EXPECT_FLOAT_EQ(a.destination.x, 1);
  EXPECT_FLOAT_EQ(a.destination.y, 2);
  EXPECT_FLOAT_EQ(b.source.x, 10);
  EXPECT_FLOAT_EQ(b.destination.x, 9 - 2);  // A's advance, kerned
  // The width adds up advances, not drawn pixels: B's box ends at 7 + 7 = 14, but its advance of 8
  // makes the text 15 wide.
  EXPECT_FLOAT_EQ(text.width, 9 - 2 + 8);
  EXPECT_FLOAT_EQ(text.height, 12);
  // The page travels with the text, so it outlives a font that is replaced in the registry.
  ASSERT_EQ(text.ownedTextures.size(), 1u);
  EXPECT_EQ(text.ownedTextures[0], font->page());
}

TEST(BitmapFont, ScalesLinesFallsBackAndWraps) {
  auto font = goodFont();
  ASSERT_TRUE(font);
  // A maxWidth of 0 means no wrapping. Size 20 doubles everything: B lands at (9 - 2) x 2 = 14 and
  // the width is 15 x 2 = 30. After a line break B starts at 0, so the kerning with A does not
  // carry over. "A A" measures 9 + 4 + 9 = 22, which still fits a limit of exactly 22; the space
  // at a wrap adds nothing to the line's width, and spaces give no quads.
  struct Case {
    const char* text;
    float size;
    float maxWidth;
    std::vector<std::pair<float, float>> quadOrigins;  // destination x, y of each quad
    float width, height;
  } cases[] = {
      {"AB", 20, 0, {{2, 4}, {14, 4}}, 30, 24},            // twice the drawn size
      {"A\nB", 10, 0, {{1, 2}, {0, 14}}, 9, 24},           // a second line one line height down
      {"A~", 10, 0, {{1, 2}, {9, 2}}, 16, 12},             // unknown characters show as '?'
      {"\xc3\xa9", 10, 0, {{0, 0}}, 8, 12},                // UTF-8: é
      {"A A A", 10, 20, {{1, 2}, {1, 14}, {1, 26}}, 9, 36},  // "A A" is 22 wide: one word per line
      {"A A A", 10, 22, {{1, 2}, {14, 2}, {1, 14}}, 22, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto text = font->layout(c.text, c.size, 0xffffffff, c.maxWidth);
    // Fatal, because the loop below indexes the quads by the expected count.
    ASSERT_EQ(text.quads.size(), c.quadOrigins.size());
    for (std::size_t i = 0; i < c.quadOrigins.size(); ++i) {
      EXPECT_FLOAT_EQ(text.quads[i].destination.x, c.quadOrigins[i].first) << "quad " << i;
      EXPECT_FLOAT_EQ(text.quads[i].destination.y, c.quadOrigins[i].second) << "quad " << i;
    }
    EXPECT_FLOAT_EQ(text.width, c.width);
    EXPECT_FLOAT_EQ(text.height, c.height);
  }
  EXPECT_TRUE(font->layout("", 10, 0xffffffff, 0).quads.empty());
}

TEST(BitmapFont, MalformedDescriptorsAreRefusedWithTheProblem) {
  // Must match the entry in GOOD character for character. Edits are made inside this copy and then
  // swapped back in, so they reach character 65 alone, although an attribute such as page="0"
  // occurs in every entry.
  const std::string a = R"(<char id="65" x="0" y="0" width="8" height="10" xoffset="1" yoffset="2" xadvance="9" page="0"/>)";
  // Each case breaks one thing. The root element is renamed at both ends, since a mismatched
  // closing tag would be reported as a malformed descriptor instead. Moving A to x 60 makes it end
  // at 68, past the 64-wide page.
  struct Case {
    std::string descriptor;
    const char* problem;
  } cases[] = {
      {GOOD.substr(0, 200), "malformed descriptor"},
      {replaced(replaced(GOOD, "<font>", "<fnt>"), "</font>", "</fnt>"), "root element is not <font>"},
      {replaced(GOOD, R"(face="testFont")", ""), "no face name"},
      {replaced(GOOD, R"(lineHeight="12")", ""), "lineHeight"},
      {replaced(GOOD, R"(pages="1")", R"(pages="2")"), "one glyph page"},
      {replaced(GOOD, R"(<page id="0" file="test.png"/>)", ""), "exactly one glyph page"},
      {replaced(GOOD, a, replaced(a, R"(xadvance="9")", "")), "character 65 has no usable xadvance"},
      {replaced(GOOD, a, replaced(a, R"(x="0")", R"(x="left")")), "character 65 has no usable x"},
      {replaced(GOOD, a, replaced(a, R"(x="0")", R"(x="60")")), "character 65 lies outside the 64 x 32 glyph page"},
      {replaced(GOOD, a, replaced(a, R"(page="0")", R"(page="1")")), "character 65 is on a page that does not exist"},
      {replaced(GOOD, R"(id="66")", R"(id="65")"), "character 65 is listed twice"},
      {replaced(GOOD, R"(chars count="5")", R"(chars count="4")"), "says 4 characters but lists 5"},
      {replaced(GOOD, R"(amount="-2")", ""), "<kerning> needs first, second and amount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    std::string problem;
    EXPECT_FALSE(BitmapFont::parse(c.descriptor, page(), problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

TEST(BitmapFont, LoadsTheShippedFontAndNamesTheBadFile) {
  const std::filesystem::path fonts = std::filesystem::path(QUIB_SOURCE_DIR) / "assets" / "fonts";
  BitmapFont::FileError error;
  auto shipped = BitmapFont::load(fonts / "bitFont.fnt", fonts / "bitFont.png", platform::Platform::get().media(), error);
  ASSERT_TRUE(shipped) << error.message();
  EXPECT_EQ(shipped->faceName(), "bitFont");
  // Characters without a glyph of their own show as the fallback, so comparing pointers with its
  // glyph finds gaps. The fallback itself is skipped in the loop, as it would equal itself.
  const BitmapFont::Glyph* fallback = shipped->glyph(BitmapFont::FALLBACK_CHARACTER);
  for (char32_t c = 32; c <= 126; ++c) {
    if (c != BitmapFont::FALLBACK_CHARACTER) {
      EXPECT_NE(shipped->glyph(c), fallback) << "no glyph for " << static_cast<char>(c);
    }
  }
  EXPECT_GT(shipped->glyph(U'0')->width, 0);
  EXPECT_LT(shipped->kerning(U'T', U'o'), 0);  // the face's own kerning made it into the descriptor

  TempDir dir;
  // Renames the element but leaves the XML well formed, so loading gets past the parser and fails
  // on the missing common element.
  writeFile(dir / "bad.fnt", replaced(testing_support::readFile(fonts / "bitFont.fnt"), "<common", "<commons"));
  // Each case pairs one bad file with a good one, so there is a single right answer to which file
  // is blamed.
  struct Case {
    std::filesystem::path descriptor, page, blamed;
    const char* problem;
  } cases[] = {
      {dir / "none.fnt", fonts / "bitFont.png", dir / "none.fnt", "missing"},
      {fonts / "bitFont.fnt", dir / "none.png", dir / "none.png", "cannot read the glyph page"},
      {dir / "bad.fnt", fonts / "bitFont.png", dir / "bad.fnt", "<common> needs a lineHeight"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    BitmapFont::FileError failure;
    EXPECT_FALSE(BitmapFont::load(c.descriptor, c.page, platform::Platform::get().media(), failure));
    EXPECT_EQ(failure.file, c.blamed);
    EXPECT_NE(failure.problem.find(c.problem), std::string::npos) << failure.problem;
    EXPECT_NE(failure.message().find(c.blamed.string()), std::string::npos);
  }
}

}  // namespace

namespace {

TEST(BitmapFont, TextShownLargerThanThePageTakesItsPixelsFromTheLargerPage) {
  auto font = goodFont();
  ASSERT_TRUE(font);
  // The same face at twice the size: A sits elsewhere on its own page.
  std::string problem;
  std::string largerText = replaced(GOOD, R"(size="10")", R"(size="20")");
  // A gets a different place and size on the larger page, so the source rectangle shows which page
  // was used. Its xoffset stays 1, which at this face's size of 20 would put A at 0.5 in size 10
  // text; the plain font's metrics put it at 1.
  largerText = replaced(largerText, R"(<char id="65" x="0" y="0" width="8" height="10")",
                        R"(<char id="65" x="40" y="2" width="16" height="20")");
  auto larger = BitmapFont::parse(largerText, page(128, 64), problem);
  ASSERT_TRUE(larger) << problem;
  font->addSharperPage(larger);

  // What counts is size times render scale, compared with the drawn size of 10. 1 x 18 and 2.25 x
  // 10 = 22.5 exceed it and use the larger page, even where that page is itself enlarged; 2 x 4 =
  // 8 stays on the plain one.
  struct Case {
    double renderScale;
    float size;
    bool fromLarger;
  } cases[] = {{1, 10, false}, {1, 18, true}, {2.25, 10, true}, {2, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.renderScale) + " at size " + std::to_string(c.size));
    // The scale is kept by the font and affects later layouts, so it is set before each one.
    font->setRenderScale(c.renderScale);
    auto text = font->layout("A", c.size, 0xffffffff, 0);
    ASSERT_EQ(text.quads.size(), 1u);
    const auto& quad = text.quads[0];
    EXPECT_EQ(quad.texture, c.fromLarger ? larger->page().get() : font->page().get());
    EXPECT_FLOAT_EQ(quad.source.x, c.fromLarger ? 40 : 0);
    EXPECT_FLOAT_EQ(quad.source.width, c.fromLarger ? 16 : 8);
    // Laid out by the plain font's metrics whichever page gives the pixels.
    const float scale = c.size / 10;
    EXPECT_FLOAT_EQ(quad.destination.x, 1 * scale);
    EXPECT_FLOAT_EQ(quad.destination.width, 8 * scale);
  }
}

}  // namespace
