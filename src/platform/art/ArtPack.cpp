/*
 * Turns packed art into text and back, and places frames on sheets and cuts them out again. When
 * packing, layOutSheets gives frames with known pixel sizes their sheet and position, and text
 * writes the result as nested lines: a scale, its symbols, then each symbol's sheets and frames.
 * When loading, parse rebuilds the same structure and refuses input whose counts or rectangles
 * disagree, so cutFrame can copy from a sheet of the stated size without checking bounds itself.
 * Between the two, pickScale chooses which packed scale to use, and find, at and sheetFile lead
 * from a scale and symbol to its data.
 */
#include "platform/art/ArtPack.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <sstream>

namespace art {

// The pointer refers into the symbols vector, so it holds only until that vector changes. An
// unknown name gives null.
const PackedSymbol* PackedScale::find(const std::string& symbol) const {
  auto found = std::find_if(symbols.begin(), symbols.end(), [&](const PackedSymbol& s) { return s.name == symbol; });
  return found == symbols.end() ? nullptr : &*found;
}

const PackedScale* ArtPackIndex::at(int scale) const {
  auto found = std::find_if(scales.begin(), scales.end(), [&](const PackedScale& s) { return s.scale == scale; });
  return found == scales.end() ? nullptr : &*found;
}

// Sheets count from 0 in memory but from 1 in file names: scale 2, symbol "hero", sheet 0 gives
// "2/hero-1.webp".
std::string ArtPackIndex::sheetFile(int scale, const std::string& symbol, int sheet) {
  return std::to_string(scale) + "/" + symbol + "-" + std::to_string(sheet + 1) + SHEET_EXTENSION;
}

// The order of lines and fields is the format parse reads back, so both must change together. The
// two counts on a symbol line tell parse how many sheet and frame lines belong to it. Names are
// written as they are and must satisfy validName to be readable again.
std::string ArtPackIndex::text() const {
  std::ostringstream out;
  out << HEADER << "\n";
  out << "start " << startSymbol << "\n";
  for (const PackedScale& scale : scales) {
    out << "scale " << scale.scale << "\n";
    for (const PackedSymbol& symbol : scale.symbols) {
      out << "symbol " << symbol.name << " " << symbol.frames.size() << " " << symbol.sheets.size() << "\n";
      for (const PackedSheet& sheet : symbol.sheets) out << "sheet " << sheet.width << " " << sheet.height << "\n";
      for (const PackedFrame& f : symbol.frames) {
        out << "frame " << f.designWidth << " " << f.designHeight << " " << f.sheet << " " << f.sheetX << " "
            << f.sheetY << " " << f.trimX << " " << f.trimY << " " << f.pixelWidth << " " << f.pixelHeight << "\n";
      }
    }
  }
  return out.str();
}

namespace {

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Accepts a word only if all of it is a number from 0 to `most`: "12x" stops before the end and
// "-3" parses but is negative, so both fail. A number too large for an int is reported by
// from_chars as a failure.
bool readCount(const std::string& word, int& value, int most) {
  const char* end = word.data() + word.size();
  auto [at, failure] = std::from_chars(word.data(), end, value);
  return failure == std::errc{} && at == end && value >= 0 && value <= most;
}

bool validName(const std::string& name) {
  // Names become file names in a URL: nothing that could step out of the art folder or need escaping.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Whether the frame's pixels lie inside its sheet and its trimmed rectangle inside the frame at the scale.
bool fits(const PackedFrame& f, const PackedSymbol& symbol, int scale) {
  // The sheet number has no upper limit other than this one, and the next line indexes with it.
  // Negative values were already refused by readCount.
  if (f.sheet >= static_cast<int>(symbol.sheets.size())) return false;
  const PackedSheet& sheet = symbol.sheets[static_cast<std::size_t>(f.sheet)];
  if (f.pixelWidth < 1 || f.pixelHeight < 1) return false;
  // These sums cannot overflow an int, because parse limits each frame field to 1 << 20.
  if (f.sheetX + f.pixelWidth > sheet.width || f.sheetY + f.pixelHeight > sheet.height) return false;
  return f.trimX + f.pixelWidth <= pixelSide(f.designWidth, scale) &&
         f.trimY + f.pixelHeight <= pixelSide(f.designHeight, scale);
}

}  // namespace

// Reads line by line, with `symbol` and the two counters as its only state: a symbol line sets the
// counts, sheet and frame lines use them up, and the next symbol, the next scale or the end of the
// text requires both to be zero. Blank lines are skipped, but any other unknown line, or one with
// the wrong number of words, fails the whole parse. On success `error` is left untouched.
std::optional<ArtPackIndex> ArtPackIndex::parse(const std::string& text, std::string& error) {
  constexpr int MOST = 1 << 20;
  ArtPackIndex index;
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    error = "art index line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  // Counts still owed by the symbol being read.
  std::size_t sheetsLeft = 0, framesLeft = 0;
  PackedSymbol* symbol = nullptr;
  if (!std::getline(in, line) || line != HEADER) {
    lineNumber = 1;
    return fail("not an art index (it must start with \"" + std::string(HEADER) + "\")");
  }
  lineNumber = 1;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty()) continue;
    const std::string& kind = words[0];
    if (kind == "start" && words.size() == 2 && validName(words[1])) {
      index.startSymbol = words[1];
    } else if (kind == "scale" && words.size() == 2) {
      int scale = 0;
      if (symbol && (sheetsLeft || framesLeft)) return fail("the symbol before it is cut short");
      if (!readCount(words[1], scale, MAX_SCALE) || scale < 1) return fail("a scale is a whole number from 1 to " + std::to_string(MAX_SCALE));
      if (index.at(scale)) return fail("scale " + words[1] + " comes twice");
      index.scales.push_back(PackedScale{scale, {}});
      // Clearing the pointer makes a sheet or frame line that directly follows a scale line an
      // error, instead of adding it to the last symbol of the previous scale.
      symbol = nullptr;
    } else if (kind == "symbol" && words.size() == 4) {
      if (index.scales.empty()) return fail("a symbol before any scale");
      if (symbol && (sheetsLeft || framesLeft)) return fail("the symbol before it is cut short");
      int frames = 0, sheets = 0;
      if (!validName(words[1])) return fail("a symbol's name is letters, digits, '_' and '-'");
      if (!readCount(words[2], frames, MOST) || frames < 1 || !readCount(words[3], sheets, MOST) || sheets < 1) {
        return fail("a symbol has at least one frame and one sheet");
      }
      PackedScale& scale = index.scales.back();
      if (scale.find(words[1])) return fail("symbol " + words[1] + " comes twice in scale " + std::to_string(scale.scale));
      scale.symbols.push_back(PackedSymbol{words[1], {}, {}});
      // Points into the vector just extended. Another push may move its elements, but that happens
      // only on the next symbol line, which replaces the pointer too.
      symbol = &scale.symbols.back();
      framesLeft = static_cast<std::size_t>(frames);
      sheetsLeft = static_cast<std::size_t>(sheets);
    } else if (kind == "sheet" && words.size() == 3) {
      // All of a symbol's sheets come before its first frame, because fits looks up the frame's
      // sheet while reading it.
      if (!symbol || !sheetsLeft || symbol->frames.size()) return fail("a sheet outside its symbol's sheet lines");
      PackedSheet sheet;
      // A side may exceed MAX_SHEET_SIDE, since layOutSheets gives an oversized frame a sheet
      // large enough to hold it. The bound here is 4096 * 4 = 16384 pixels.
      if (!readCount(words[1], sheet.width, MAX_SHEET_SIDE * MAX_SCALE) || sheet.width < 1 ||
          !readCount(words[2], sheet.height, MAX_SHEET_SIDE * MAX_SCALE) || sheet.height < 1) {
        return fail("a sheet's sides are whole numbers of pixels");
      }
      symbol->sheets.push_back(sheet);
      --sheetsLeft;
    } else if (kind == "frame" && words.size() == 10) {
      if (!symbol || sheetsLeft || !framesLeft) return fail("a frame outside its symbol");
      PackedFrame f;
      // The order matches the fields text writes after the word "frame", so word n + 1 fills entry
      // n.
      int* fields[] = {&f.designWidth, &f.designHeight, &f.sheet,      &f.sheetX,     &f.sheetY,
                       &f.trimX,       &f.trimY,        &f.pixelWidth, &f.pixelHeight};
      for (std::size_t field = 0; field < 9; ++field) {
        if (!readCount(words[field + 1], *fields[field], MOST)) return fail("a frame's fields are whole numbers");
      }
      if (f.designWidth < 1 || f.designHeight < 1) return fail("a frame has a size");
      if (!fits(f, *symbol, index.scales.back().scale)) return fail("the frame's pixels lie outside its sheet or its frame");
      symbol->frames.push_back(f);
      --framesLeft;
    } else {
      return fail("cannot read \"" + line + "\"");
    }
  }
  if (symbol && (sheetsLeft || framesLeft)) return fail("the last symbol is cut short");
  if (index.scales.empty()) return fail("no scale");
  if (index.startSymbol.empty()) return fail("no start symbol");
  return index;
}

// With scales 1, 2 and 4 packed and 1.5 wanted, a budget that allows 4 gives 2, the first that is
// sharp enough. A budget that allows only 1.3 leaves just 1, which is returned although it is less
// sharp than wanted. If not even the smallest fits, it is returned anyway, so the caller can still
// go over budget.
int ArtPackIndex::pickScale(double wanted, std::size_t budgetBytes, const std::vector<FrameSize>& frames) const {
  std::vector<int> packed;
  for (const PackedScale& scale : scales) packed.push_back(scale.scale);
  std::sort(packed.begin(), packed.end());
  // With nothing packed there is no scale to choose, and at(1) will then find nothing.
  if (packed.empty()) return 1;
  // The sharpest scale the budget allows, as the rasteriser would cap it.
  const double most = scaleWithinBudget(frames, packed.back(), budgetBytes);
  std::vector<int> fitting;
  for (int scale : packed) {
    // The small tolerance keeps a whole scale from being lost when the computed limit comes out a
    // hair below it, such as 1.9999999999 for 2.
    if (scale <= most + 1e-9) fitting.push_back(scale);
  }
  if (fitting.empty()) return packed.front();
  for (int scale : fitting) {
    if (scale + 1e-9 >= wanted) return scale;
  }
  return fitting.back();
}

std::vector<PackedSheet> layOutSheets(std::vector<PackedFrame>& frames) {
  std::vector<PackedSheet> sheets;
  if (frames.empty()) return sheets;
  // Shelves of frames, tallest first: art frames of one symbol have few distinct heights.
  std::vector<std::size_t> order(frames.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Only indices are sorted, so the frames keep the caller's order, by which they are later looked
  // up. The stable sort leaves frames of equal size in that order as well, which makes the layout
  // the same on every run.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return frames[a].pixelHeight != frames[b].pixelHeight ? frames[a].pixelHeight > frames[b].pixelHeight
                                                           : frames[a].pixelWidth > frames[b].pixelWidth;
  });
  double area = 0;
  int widest = 0;
  for (const PackedFrame& frame : frames) {
    area += static_cast<double>(frame.pixelWidth) * frame.pixelHeight;
    widest = std::max(widest, frame.pixelWidth);
  }
  // Aims for a roughly square sheet with 15 percent spare area for gaps, but never narrower than
  // the widest frame. Four frames of 100 x 100 give an area of 40000, times 1.15 is 46000, whose
  // root rounds up to 215: two frames fit on a shelf and the sheet ends up 200 x 200.
  const int width = std::max(widest, std::min(ArtPackIndex::MAX_SHEET_SIDE, static_cast<int>(std::ceil(std::sqrt(area * 1.15)))));
  int x = 0, y = 0, shelf = 0;
  sheets.push_back({0, 0});
  for (std::size_t index : order) {
    PackedFrame& frame = frames[index];
    // Begins a new shelf below the tallest frame of the current one. The test for x > 0 means a
    // frame is always accepted on an empty shelf.
    if (x > 0 && x + frame.pixelWidth > width) {
      y += shelf;
      x = 0;
      shelf = 0;
    }
    // Frames come tallest first, so a later frame on a shelf is no taller than the one that opened
    // it, and only the first frame of a shelf can run past the limit. The test for y > 0 lets a
    // frame taller than the limit stand at the top of a sheet instead of opening new sheets in
    // vain.
    if (y > 0 && y + frame.pixelHeight > ArtPackIndex::MAX_SHEET_SIDE) {
      sheets.push_back({0, 0});
      x = y = shelf = 0;
    }
    frame.sheet = static_cast<int>(sheets.size() - 1);
    frame.sheetX = x;
    frame.sheetY = y;
    x += frame.pixelWidth;
    shelf = std::max(shelf, frame.pixelHeight);
    PackedSheet& sheet = sheets.back();
    // The sheet grows to what is really used, which may be less than the target width.
    sheet.width = std::max(sheet.width, x);
    sheet.height = std::max(sheet.height, y + frame.pixelHeight);
  }
  return sheets;
}

// Expects a frame that passed parse's checks, a scale of at least 1 and a full sheet of pixels.
// Rows are copied one at a time because a frame's rows lie sheetWidth pixels apart in the sheet
// but directly after each other in the texture.
display::TexturePtr cutFrame(const PackedFrame& frame, int scale, const std::vector<std::uint32_t>& sheetArgb,
                             int sheetWidth) {
  const auto width = static_cast<std::size_t>(frame.pixelWidth);
  const auto height = static_cast<std::size_t>(frame.pixelHeight);
  std::vector<std::uint32_t> pixels(width * height);
  for (std::size_t row = 0; row < height; ++row) {
    const std::size_t from =
        (static_cast<std::size_t>(frame.sheetY) + row) * static_cast<std::size_t>(sheetWidth) + static_cast<std::size_t>(frame.sheetX);
    std::copy_n(sheetArgb.begin() + static_cast<std::ptrdiff_t>(from), width,
                pixels.begin() + static_cast<std::ptrdiff_t>(row * width));
  }
  // In design units as the rasteriser states them, so the drawn rectangles match to the bit.
  const double perUnit = scale;
  const display::Rect content{static_cast<float>(frame.trimX / perUnit), static_cast<float>(frame.trimY / perUnit),
                              static_cast<float>(frame.pixelWidth / perUnit), static_cast<float>(frame.pixelHeight / perUnit)};
  // The trimmed rectangle goes in as design units beside the full design size: at scale 2, a trimX
  // of 10 and a pixelWidth of 60 become a content x of 5 and a width of 30.
  return std::make_shared<display::Texture>(frame.designWidth, frame.designHeight, content, frame.pixelWidth,
                                            frame.pixelHeight, std::move(pixels));
}

}  // namespace art
