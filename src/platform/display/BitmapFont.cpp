/*
 * Loading runs from load, which checks the file sizes and decodes the page image, to parse, which
 * fills a font and hands it out only once its checks have passed; a failure gives a null pointer
 * and a reason. The finished font then turns text into quads: layout decodes UTF-8, breaks the
 * text into lines, and places glyphs in the descriptor's own units, scaling them as they are
 * emitted. Measuring and placing use the same glyph and kerning lookups, so wrapping and drawing
 * agree on how far the pen moves. A sharper font, when set, supplies pixels but never positions.
 */
#include "platform/display/BitmapFont.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace display {

namespace {

// Reports a descriptor problem in one statement: return problem.fail(error, "why").
struct DescriptorProblem {
  // The null result converts to the empty shared_ptr that parse returns, so setting the reason and
  // failing are one step.
  std::nullptr_t fail(std::string& error, const std::string& why) const {
    error = why;
    return nullptr;
  }
};

// Accepts a whole decimal number and nothing else: from_chars must consume the full text, so
// "12px", " 12", "+12", an empty value and a number too large for int are treated like a missing
// attribute. A leading minus is allowed.
std::optional<int> intAttribute(const pugi::xml_node& node, const char* attribute) {
  pugi::xml_attribute found = node.attribute(attribute);
  if (!found) return std::nullopt;
  std::string_view text = found.value();
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A size, offset, advance or kerning beyond BitmapFont::MAX_METRIC is no font's: refusing it keeps the
// rectangle checks and the layout's sums far from the limits of int.
std::optional<int> metricAttribute(const pugi::xml_node& node, const char* attribute) {
  std::optional<int> value = intAttribute(node, attribute);
  if (value && (*value > BitmapFont::MAX_METRIC || *value < -BitmapFont::MAX_METRIC)) return std::nullopt;
  return value;
}

// Gives one code point per sequence and U+FFFD where a lead byte is invalid or its continuation
// bytes are wrong or cut short. After a bad sequence it moves on by a single byte, so a good
// character right behind the damage is still decoded.
std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte tell how many bytes follow: 0xC3 >> 5 is 6, so one does. A
    // stray continuation byte such as 0x80 fits no pattern and gives -1.
    int extra = byte < 0x80 ? 0 : (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xe ? 2 : (byte >> 3) == 0x1e ? 3 : -1;
    // The last continuation byte sits at i + extra, so this test must come before the loop below
    // reads that far.
    if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte, five, four or three of them. For the bytes
    // C3 A9 it leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    auto code = static_cast<char32_t>(extra == 0 ? byte : byte & (0x3f >> extra));
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next >> 6) != 0x2) valid = false;
      code = (code << 6) | (next & 0x3f);
    }
    out.push_back(valid ? code : U'\uFFFD');
    i += valid ? static_cast<std::size_t>(extra) + 1 : 1;
  }
  return out;
}

}  // namespace

std::string BitmapFont::checkPageBounds(const std::filesystem::path& pageImage) {
  std::error_code sizeError;
  const std::uintmax_t bytes = std::filesystem::file_size(pageImage, sizeError);
  if (sizeError) return {};  // the decoder says what is wrong with it
  if (bytes > MAX_PAGE_FILE_BYTES) {
    return "the file is " + std::to_string(bytes) + " bytes, more than the " + std::to_string(MAX_PAGE_FILE_BYTES) +
           " a glyph page may have";
  }
  // A PNG states its size in its header: a small file may still unpack to a huge bitmap.
  std::ifstream in(pageImage, std::ios::binary);
  // A PNG starts with an 8-byte signature, then the 4-byte length and 4-byte type of its header
  // chunk. Width therefore lies at byte 16 and height at byte 20, and 24 bytes cover both.
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  static constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // A shorter file or another format is not judged here; it goes on to the decoder.
  if (in.gcount() != sizeof header || !std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), header)) return {};
  // Each byte is widened to 32 unsigned bits before the shift, since a top byte of 0x80 or more
  // shifted by 24 would not fit an int. The bytes 00 00 01 00 give 256.
  auto bigEndian = [&](std::size_t at) {
    return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) | (std::uint32_t{header[at + 2]} << 8) |
           std::uint32_t{header[at + 3]};
  };
  const std::uint32_t width = bigEndian(16);
  const std::uint32_t height = bigEndian(20);
  if (width > MAX_PAGE_SIDE || height > MAX_PAGE_SIDE) {
    return "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
           std::to_string(MAX_PAGE_SIDE) + " a side of a glyph page may have";
  }
  return {};
}

std::shared_ptr<BitmapFont> BitmapFont::load(const std::filesystem::path& descriptor,
                                             const std::filesystem::path& pageImage,
                                             const MediaDecoder& decoder, FileError& error) {
  std::ifstream in(descriptor, std::ios::binary);
  if (!in) {
    error = {descriptor, "the font descriptor is missing"};
    return nullptr;
  }
  // Files given with --assets may be anything: sizes are checked before either is read whole.
  std::error_code sizeError;
  const std::uintmax_t descriptorBytes = std::filesystem::file_size(descriptor, sizeError);
  // A size that cannot be determined does not stop the load; only a known excess does.
  if (!sizeError && descriptorBytes > MAX_DESCRIPTOR_BYTES) {
    error = {descriptor, "the font descriptor is " + std::to_string(descriptorBytes) + " bytes, more than the " +
                             std::to_string(MAX_DESCRIPTOR_BYTES) + " it may have"};
    return nullptr;
  }
  std::string pageTooLarge = checkPageBounds(pageImage);
  if (!pageTooLarge.empty()) {
    error = {pageImage, "cannot read the glyph page: " + pageTooLarge};
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();

  std::string imageProblem;
  TexturePtr page = decoder.decodeImage(pageImage, imageProblem);
  if (!page) {
    error = {pageImage, "cannot read the glyph page: " + imageProblem};
    return nullptr;
  }
  std::string problem;
  auto font = parse(text.str(), std::move(page), problem);
  if (!font) error = {descriptor, problem};
  return font;
}

// The order of the steps matters: the page moves into the font before the characters are read,
// because every glyph rectangle is tested against its dimensions. The font stays local until the
// end, so a failure part-way never exposes a half-filled one.
std::shared_ptr<BitmapFont> BitmapFont::parse(const std::string& descriptorXml, TexturePtr page, std::string& error) {
  DescriptorProblem problem;
  pugi::xml_document xml;
  pugi::xml_parse_result parsed = xml.load_buffer(descriptorXml.data(), descriptorXml.size());
  if (!parsed) {
    return problem.fail(error, std::string("malformed descriptor: ") + parsed.description() + " at byte " +
                                   std::to_string(parsed.offset));
  }
  pugi::xml_node root = xml.document_element();
  if (std::string_view(root.name()) != "font") return problem.fail(error, "the root element is not <font>");
  if (!page || page->width() <= 0 || page->height() <= 0) return problem.fail(error, "the glyph page is empty");

  // The constructor is private, which std::make_shared could not reach, hence the plain new.
  std::shared_ptr<BitmapFont> font(new BitmapFont());
  // In pugixml a missing element is a null node whose attributes read as empty, so an absent
  // <info> is caught by the face check below.
  pugi::xml_node info = root.child("info");
  font->face = info.attribute("face").value();
  if (font->face.empty()) return problem.fail(error, "<info> gives no face name");
  auto size = metricAttribute(info, "size");
  // Zero must be refused because layout divides the requested size by this value.
  if (!size || *size == 0) return problem.fail(error, "<info> gives no usable size");
  font->size = std::abs(*size);  // negative sizes mean "cell height" in the format; the magnitude is the size

  pugi::xml_node common = root.child("common");
  auto lineHeight = metricAttribute(common, "lineHeight");
  auto base = metricAttribute(common, "base");
  auto pages = intAttribute(common, "pages");
  if (!common || !lineHeight || !base || *lineHeight <= 0) {
    return problem.fail(error, "<common> needs a lineHeight above 0 and a base");
  }
  // A descriptor that leaves out the pages attribute is taken to have one page.
  if (pages.value_or(1) != 1) return problem.fail(error, "only fonts on one glyph page are supported");
  font->lineSpacing = *lineHeight;
  font->baseline = *base;

  std::size_t pageCount = 0;
  for (pugi::xml_node pageNode : root.child("pages").children("page")) {
    ++pageCount;
    // An absent id is an empty optional, which also differs from 0, so it is refused too.
    if (intAttribute(pageNode, "id") != 0) return problem.fail(error, "the glyph page must have id 0");
  }
  if (pageCount != 1) return problem.fail(error, "it must name exactly one glyph page, it names " + std::to_string(pageCount));
  font->pageTexture = std::move(page);

  pugi::xml_node chars = root.child("chars");
  std::size_t listed = 0;
  for (pugi::xml_node node : chars.children()) {
    // Comments and stray text between the elements are skipped and do not count towards listed.
    if (node.type() != pugi::node_element) continue;
    if (std::string_view(node.name()) != "char") return problem.fail(error, std::string("unexpected <") + node.name() + "> in <chars>");
    ++listed;
    std::string where = "<char> number " + std::to_string(listed);
    auto id = intAttribute(node, "id");
    // A negative id would wrap to a huge code when cast to char32_t below.
    if (!id || *id < 0) return problem.fail(error, where + " has no usable id");
    where = "character " + std::to_string(*id);
    Glyph glyph;
    // All seven values are required, and one missing or out of range rejects the whole font. The
    // page attribute below is more lenient: when absent it counts as 0.
    for (auto [attribute, field] : {std::pair{"x", &glyph.x}, std::pair{"y", &glyph.y}, std::pair{"width", &glyph.width},
                                    std::pair{"height", &glyph.height}, std::pair{"xoffset", &glyph.xoffset},
                                    std::pair{"yoffset", &glyph.yoffset}, std::pair{"xadvance", &glyph.xadvance}}) {
      auto value = metricAttribute(node, attribute);
      if (!value) return problem.fail(error, where + " has no usable " + attribute);
      *field = *value;
    }
    if (intAttribute(node, "page").value_or(0) != 0) return problem.fail(error, where + " is on a page that does not exist");
    const auto& texture = *font->pageTexture;
    // A rectangle may touch the page edge but not cross it: on a page 256 wide, x 250 with width 6
    // passes and width 7 fails. The sums fit an int because metricAttribute has bounded both
    // terms.
    if (glyph.x < 0 || glyph.y < 0 || glyph.width < 0 || glyph.height < 0 || glyph.x + glyph.width > texture.width() ||
        glyph.y + glyph.height > texture.height()) {
      return problem.fail(error, where + " lies outside the " + std::to_string(texture.width()) + " x " +
                                     std::to_string(texture.height()) + " glyph page");
    }
    if (!font->glyphs.emplace(static_cast<char32_t>(*id), glyph).second) {
      return problem.fail(error, where + " is listed twice");
    }
  }
  if (font->glyphs.empty()) return problem.fail(error, "it lists no characters");
  // The count attribute is optional and is compared only when it is present.
  if (auto count = intAttribute(chars, "count"); count && static_cast<std::size_t>(*count) != listed) {
    return problem.fail(error, "<chars> says " + std::to_string(*count) + " characters but lists " + std::to_string(listed));
  }

  for (pugi::xml_node node : root.child("kernings").children("kerning")) {
    auto first = intAttribute(node, "first");
    auto second = intAttribute(node, "second");
    auto amount = metricAttribute(node, "amount");
    if (!first || !second || !amount) return problem.fail(error, "a <kerning> needs first, second and amount");
    // Pairs are ordered, so A before V is separate from V before A. A pair listed again replaces
    // the earlier amount, whereas a repeated character is an error.
    font->kernings[{static_cast<char32_t>(*first), static_cast<char32_t>(*second)}] = *amount;
  }
  return font;
}

// Returns null only when the font has neither the character nor the fallback, so callers must
// check. The pointer refers into the font's own map and is valid only while the font lives.
const BitmapFont::Glyph* BitmapFont::glyph(char32_t character) const {
  auto found = glyphs.find(character);
  if (found == glyphs.end()) found = glyphs.find(FALLBACK_CHARACTER);
  return found == glyphs.end() ? nullptr : &found->second;
}

// Looks up the characters as written, not the fallback glyph that may be drawn for them; an
// unlisted pair adds nothing.
int BitmapFont::kerning(char32_t first, char32_t second) const {
  auto found = kernings.find({first, second});
  return found == kernings.end() ? 0 : found->second;
}

// Coordinates start at 0, 0 in the top left corner of the first line. Wrapping happens at spaces
// only, so a single word wider than maxWidth keeps a row to itself and sticks out. A maxWidth of 0
// or less turns wrapping off.
TextLayout BitmapFont::layout(const std::string& utf8, float requestedSize, std::uint32_t color, float maxWidth) {
  TextLayout result;
  const std::u32string text = decodeUtf8(utf8);
  if (text.empty()) return result;
  // A font drawn at 32 and asked for at 16 gets scale 0.5; a size of 0 or less means the size it
  // was drawn at.
  const float scale = requestedSize > 0 ? requestedSize / static_cast<float>(size) : 1.0f;
  // Shown larger than the page was drawn: the larger page, if there is one, gives the pixels.
  const BitmapFont* pixelsFrom = sharper && scale * renderScale > 1.0 ? sharper.get() : nullptr;

  // Sums over a line run in 64 bits: a long enough text of wide glyphs would pass any int.
  auto advanceOf = [&](const std::u32string& run) {
    // This must step the pen exactly as the placing loop below does, including kerning next to a
    // character without a glyph, or rows would be broken at the wrong width.
    std::int64_t pen = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (i > 0) pen += kerning(run[i - 1], run[i]);
      if (const Glyph* g = glyph(run[i])) pen += g->xadvance;
    }
    return pen;
  };

  // Lines as the text breaks them, then, when a width is given, broken again between words to fit.
  std::vector<std::u32string> lines;
  std::u32string current;
  for (char32_t c : text) {
    if (c == U'\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // The last line is added even when empty, so "a" followed by a newline makes two lines and the
  // height counts both.
  lines.push_back(current);
  if (maxWidth > 0) {
    // The limit is turned into descriptor units to match advanceOf: a maxWidth of 100 at scale 0.5
    // allows 200.
    const float limit = maxWidth / scale;
    std::vector<std::u32string> wrapped;
    for (const auto& line : lines) {
      std::u32string row;
      std::size_t start = 0;
      // The comparison includes the end of the line so that a trailing space still yields one
      // last, empty word and stays in the row.
      while (start <= line.size()) {
        std::size_t space = line.find(U' ', start);
        std::u32string word = line.substr(start, space == std::u32string::npos ? std::u32string::npos : space - start);
        std::u32string candidate = row.empty() ? word : row + U' ' + word;
        // The row must hold something before it can be broken, otherwise an overlong first word
        // would push out an empty row. The space at the break is dropped.
        if (!row.empty() && static_cast<float>(advanceOf(candidate)) > limit) {
          wrapped.push_back(row);
          row = word;
        } else {
          row = std::move(candidate);
        }
        if (space == std::u32string::npos) break;
        start = space + 1;
      }
      wrapped.push_back(row);
    }
    lines = std::move(wrapped);
  }

  float widest = 0;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const std::u32string& line = lines[row];
    const std::int64_t top = static_cast<std::int64_t>(row) * lineSpacing;
    std::int64_t pen = 0;
    float right = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i > 0) pen += kerning(line[i - 1], line[i]);
      const Glyph* g = glyph(line[i]);
      if (!g) continue;
      // A glyph without area, as a space usually is, emits no quad but still moves the pen.
      if (g->width > 0 && g->height > 0) {
        DrawCommand quad;
        quad.texture = pageTexture.get();
        quad.source = {static_cast<float>(g->x), static_cast<float>(g->y), static_cast<float>(g->width),
                       static_cast<float>(g->height)};
        // Only the texture and source rectangle are swapped; the destination keeps this font's
        // metrics, so changing pages never shifts text. Where the larger font gives no usable
        // rectangle, this font's pixels stay.
        if (const Glyph* larger = pixelsFrom ? pixelsFrom->glyph(line[i]) : nullptr;
            larger && larger->width > 0 && larger->height > 0) {
          quad.texture = pixelsFrom->pageTexture.get();
          quad.source = {static_cast<float>(larger->x), static_cast<float>(larger->y), static_cast<float>(larger->width),
                         static_cast<float>(larger->height)};
        }
        // Offsets are added before scaling: with the pen at 10, an xoffset of 2 and scale 0.5, the
        // quad starts at x 6.
        quad.destination = {static_cast<float>(pen + g->xoffset) * scale, static_cast<float>(top + g->yoffset) * scale,
                            static_cast<float>(g->width) * scale, static_cast<float>(g->height) * scale};
        quad.tint = color;
        result.quads.push_back(quad);
        right = std::max(right, quad.destination.right());
      }
      pen += g->xadvance;
    }
    // Both edges count, since a glyph may reach past its advance, while a trailing space moves the
    // pen without drawing anything.
    widest = std::max({widest, right, static_cast<float>(pen) * scale});
  }
  result.width = widest;
  // Every line takes the full line height, empty ones included: three lines of 40 at scale 0.5
  // give 60.
  result.height = static_cast<float>(lines.size() * static_cast<std::size_t>(lineSpacing)) * scale;
  // The page belongs to the font; the layout keeps it alive in case the font is replaced meanwhile.
  result.ownedTextures.push_back(pageTexture);
  // Quads hold raw texture pointers, so the larger page has to be kept alive alongside this one.
  if (pixelsFrom) result.ownedTextures.push_back(pixelsFrom->pageTexture);
  return result;
}

}  // namespace display
