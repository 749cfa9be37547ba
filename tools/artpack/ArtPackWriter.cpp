/*
 * Turns a folder of SVG symbols into WebP sheets for each scale, a text index and two PNG start
 * images. pack checks the request, clears the old sheets and runs packScale for one scale after
 * another; that rasterises the symbols, copies their frames onto sheets and has encodeAll compress
 * them on several threads. The index is written last, once all the files it refers to exist.
 * Failures travel up as an optional message, where an empty optional means success.
 */
#include "ArtPackWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

#include "SheetCodec.h"
#include "platform/art/ArtLibrary.h"
#include "platform/art/ArtPack.h"

namespace artpack {

namespace {

// What the game holds any art to (its textures at scale 1): broken or hostile art is refused here too.
constexpr std::uint64_t LIMIT_BYTES = 256ull * 1024 * 1024;

// One sheet to encode, with its outcome. An empty error means it was written, and bytes is set
// only then.
struct SheetJob {
  std::filesystem::path file;
  Image image;
  std::string error;
  std::uint64_t bytes = 0;
};

// The workers share no lock: the atomic counter gives each index to exactly one of them, and a
// worker touches only the job it drew. The vector must not grow or shrink while they run.
void encodeAll(std::vector<SheetJob>& jobs, unsigned workers) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t index = next++; index < jobs.size(); index = next++) {
      SheetJob& job = jobs[index];
      if (writeWebp(job.file, job.image, job.error)) job.bytes = std::filesystem::file_size(job.file);
      // Frees the pixels as soon as the sheet is done, so memory falls while the rest are still
      // being encoded.
      job.image = Image{};
    }
  };
  std::vector<std::thread> threads;
  // Counting starts at 1 because the calling thread works too: 4 workers means 3 threads plus the
  // caller, and 0 is treated as 1.
  for (unsigned t = 1; t < std::max(1u, workers); ++t) threads.emplace_back(work);
  work();
  // The threads refer to jobs and to the local counter, so they must end before this function
  // returns; joining also makes their results visible to the caller.
  for (auto& thread : threads) thread.join();
}

// Fills packed and figures as it goes, so both are complete only when nothing is returned.
std::optional<std::string> packScale(const art::ArtLibrary& library, const std::vector<std::string>& symbols,
                                     const PackRequest& request, int scale, art::PackedScale& packed,
                                     ScaleFigures& figures) {
  std::vector<art::SymbolRequest> requests;
  for (const std::string& symbol : symbols) requests.push_back({symbol, 1});
  // Local to the call, so each scale starts with the full budget.
  art::TextureBudget limit{LIMIT_BYTES};
  const std::vector<art::SymbolBuild> built = library.build(requests, art::BuildOptions{static_cast<double>(scale), 0, true, &limit});
  // All results are checked before any frames are dereferenced below and before a folder is made
  // for the scale.
  for (const art::SymbolBuild& symbol : built) {
    if (symbol.error) return symbol.error->message();
  }
  const std::filesystem::path folder = request.outDir / "art" / std::to_string(scale);
  std::filesystem::create_directories(folder);
  std::vector<SheetJob> jobs;
  packed.scale = scale;
  figures.scale = scale;
  // built is read with the index of symbols, which relies on one result for each request, in the
  // same order.
  for (std::size_t index = 0; index < symbols.size(); ++index) {
    const display::TextureVector& textures = *built[index].frames;
    art::PackedSymbol symbol{symbols[index], {}, {}};
    for (const display::TexturePtr& texture : textures) {
      const display::Rect content = texture->content();
      art::PackedFrame frame;
      frame.designWidth = texture->width();
      frame.designHeight = texture->height();
      // The trim offset goes from design units to whole pixels. Rounding absorbs small float
      // errors: 12.5 at scale 2 gives 25, and a product of 24.9999 would still give 25 where a
      // plain cast gives 24.
      frame.trimX = static_cast<int>(std::lround(static_cast<double>(content.x) * scale));
      frame.trimY = static_cast<int>(std::lround(static_cast<double>(content.y) * scale));
      frame.pixelWidth = texture->pixelWidth();
      frame.pixelHeight = texture->pixelHeight();
      symbol.frames.push_back(frame);
      figures.pixelBytes += texture->byteSize();
    }
    // Needs the pixel sizes set above; the sheet number and position of each frame, read in the
    // loops below, come from this call.
    symbol.sheets = art::layOutSheets(symbol.frames);
    for (std::size_t sheet = 0; sheet < symbol.sheets.size(); ++sheet) {
      SheetJob job;
      job.file = request.outDir / "art" / art::ArtPackIndex::sheetFile(scale, symbol.name, static_cast<int>(sheet));
      job.image.width = symbol.sheets[sheet].width;
      job.image.height = symbol.sheets[sheet].height;
      // Starts fully transparent, so whatever the frames do not cover has a fixed value.
      job.image.argb.assign(static_cast<std::size_t>(job.image.width) * static_cast<std::size_t>(job.image.height), 0);
      for (std::size_t f = 0; f < symbol.frames.size(); ++f) {
        const art::PackedFrame& frame = symbol.frames[f];
        if (frame.sheet != static_cast<int>(sheet)) continue;
        const auto& pixels = textures[f]->pixels();
        // Frame rows are packed tightly while sheet rows are as wide as the sheet, so the copy
        // goes row by row. On a sheet 100 wide, row 2 of a frame placed at x 10, y 4 starts at (4
        // + 2) x 100 + 10 = 610.
        for (int row = 0; row < frame.pixelHeight; ++row) {
          std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * frame.pixelWidth, frame.pixelWidth,
                      job.image.argb.begin() +
                          (static_cast<std::ptrdiff_t>(frame.sheetY + row) * job.image.width + frame.sheetX));
        }
      }
      jobs.push_back(std::move(job));
    }
    // Counted before the move below, which takes the frames out of symbol.
    figures.frames += symbol.frames.size();
    packed.symbols.push_back(std::move(symbol));
  }
  figures.symbols = symbols.size();
  figures.sheets = jobs.size();
  // Runs once for the whole scale, so all its sheets are held uncompressed at this point; the
  // number of workers affects only the encoding.
  encodeAll(jobs, request.jobs);
  // Read in job order and not in the order of finishing, so with several failures the reported one
  // does not depend on thread timing.
  for (const SheetJob& job : jobs) {
    if (!job.error.empty()) return job.error;
    figures.bytes += job.bytes;
  }
  return std::nullopt;
}

// Writes only the first frame of the start symbol; bytes is set only after the file has been
// written.
std::optional<std::string> writeStartImage(const art::ArtLibrary& library, const PackRequest& request, int scale,
                                           const std::filesystem::path& file, std::uint64_t& bytes) {
  // As the game draws it before anything else: the whole frame, untrimmed.
  art::SymbolBuild built = library.build(std::vector{art::SymbolRequest{request.startSymbol, 1}},
                                         art::BuildOptions{static_cast<double>(scale), 0, false})
                               .front();
  if (built.error) return built.error->message();
  const display::Texture& start = *built.frames->front();
  std::string error;
  if (!writePng(file, Image{start.pixelWidth(), start.pixelHeight(), start.pixels()}, error)) return error;
  bytes = std::filesystem::file_size(file);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> symbolsIn(const std::filesystem::path& artFolder) {
  std::vector<std::string> symbols;
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields no entries instead of
  // throwing, and pack then reports that there is no art.
  for (const auto& entry : std::filesystem::directory_iterator(artFolder, ec)) {
    if (entry.path().extension() == art::ArtLibrary::FILE_EXTENSION) symbols.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified; sorting keeps the order of symbols in the index the same from
  // run to run.
  std::sort(symbols.begin(), symbols.end());
  return symbols;
}

// All checks of the request come before anything is deleted, so a request refused by them leaves
// an earlier pack in place.
std::optional<std::string> pack(const PackRequest& request, PackFigures& figures) {
  const std::vector<std::string> symbols = symbolsIn(request.artFolder);
  if (symbols.empty()) return "no art in " + request.artFolder.string() + " (no .svg file)";
  if (std::find(symbols.begin(), symbols.end(), request.startSymbol) == symbols.end()) {
    return "the start image's symbol " + request.startSymbol + " is not in " + request.artFolder.string();
  }
  if (request.scales.empty()) return "no scale to pack";
  for (int scale : request.scales) {
    if (scale < 1 || scale > art::ArtPackIndex::MAX_SCALE) {
      return "scale " + std::to_string(scale) + " is not a whole number from 1 to " + std::to_string(art::ArtPackIndex::MAX_SCALE);
    }
  }
  const art::ArtLibrary library(request.artFolder, std::max(1u, request.jobs));
  std::error_code ec;
  // Sheets of an earlier pack (a symbol since renamed) must not linger beside the new index.
  std::filesystem::remove_all(request.outDir / "art", ec);
  std::filesystem::create_directories(request.outDir / "art", ec);
  if (ec) return "cannot make " + (request.outDir / "art").string() + ": " + ec.message();

  art::ArtPackIndex index;
  index.startSymbol = request.startSymbol;
  // Drops figures left from an earlier call, since the scales are appended below.
  figures = PackFigures{};
  for (int scale : request.scales) {
    art::PackedScale packed;
    ScaleFigures scaleFigures;
    // A failed scale takes the sheets of the finished scales with it; the result of that clean-up
    // is not checked, and the first failure is what the caller gets.
    if (auto failure = packScale(library, symbols, request, scale, packed, scaleFigures)) {
      std::filesystem::remove_all(request.outDir / "art", ec);
      return failure;
    }
    index.scales.push_back(std::move(packed));
    figures.scales.push_back(scaleFigures);
  }
  // Both sizes are made whatever scales were requested. A failure here returns before the index is
  // written.
  if (auto failure = writeStartImage(library, request, 1, request.outDir / "start.png", figures.startBytes)) return failure;
  if (auto failure = writeStartImage(library, request, 2, request.outDir / "start@2x.png", figures.start2xBytes)) {
    return failure;
  }
  const std::string text = index.text();
  const std::filesystem::path indexFile = request.outDir / "art" / art::ArtPackIndex::FILE_NAME;
  {
    // Binary mode keeps line ends as they are, so the file's size is the text.size() reported
    // below.
    std::ofstream out(indexFile, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return "cannot write " + indexFile.string();
  }
  figures.indexBytes = text.size();
  return std::nullopt;
}

}  // namespace artpack
