#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/art/ArtDocument.h"
#include "platform/art/ArtError.h"
#include "platform/display/Texture.h"

namespace art {

// A symbol to build and the number of frames the game indexes into: fewer is an error in the art.
struct SymbolRequest {
  std::string symbol;
  std::size_t minimumFrames = 1;
};

// What the textures of the art may take in memory, shared by the builds that draw into it: a build
// that would pass it stops before drawing anything of the symbol.
struct TextureBudget {
  static constexpr std::uint64_t BYTES_PER_PIXEL = 4;
  std::uint64_t bytesLeft = 0;
};

// A built symbol: one texture per frame in frame order, or nothing and the reason.
struct SymbolBuild {
  display::TextureVectorPtr frames;
  std::optional<ArtError> error;
};

// How a build rasterises: `scale` pixels per design unit, lowered so the pixels of the whole build
// stay within `budgetBytes` (0: no budget); `trim` cuts fully transparent borders away. Art that would
// pass `limit` even at scale 1 is refused outright (broken or hostile art). With `pack` every frame is
// packed as soon as it is drawn, so a build never holds more than a few frames' pixels in full.
struct BuildOptions {
  double scale = 1;
  std::size_t budgetBytes = 0;
  bool trim = false;
  TextureBudget* limit = nullptr;
  bool pack = false;
};

// The game's art library: one SVG file per symbol in one folder (<folder>/<symbol>.svg), turned into
// textures. Building spreads the frames over worker threads and returns once every texture is made;
// GPU copies are made later, on the frame thread, by the renderer.
class ArtLibrary {
 public:
  static constexpr const char* FILE_EXTENSION = ".svg";
  static constexpr unsigned MAX_WORKERS = 8;
  // Work is cut into about this many jobs per worker, so threads that finish early take more.
  static constexpr unsigned JOBS_PER_WORKER = 3;

  explicit ArtLibrary(std::filesystem::path folder, unsigned workers = defaultWorkers());

  static unsigned defaultWorkers();
  std::filesystem::path fileOf(const std::string& symbol) const;

  // Every requested symbol, in request order; one that fails has no frames and carries its error.
  std::vector<SymbolBuild> build(const std::vector<SymbolRequest>& requests) const { return build(requests, BuildOptions{}); }
  // With a limit, each symbol's frames at scale 1 are counted against it first, in request order.
  std::vector<SymbolBuild> build(const std::vector<SymbolRequest>& requests, TextureBudget* limit) const {
    return build(requests, BuildOptions{1, 0, false, limit, false});
  }
  SymbolBuild build(const SymbolRequest& request) const;
  // The same at a render scale; usedScale (if given) receives the scale the budget left.
  std::vector<SymbolBuild> build(const std::vector<SymbolRequest>& requests, const BuildOptions& options,
                                 double* usedScale = nullptr) const;
  // The largest scale, at most `wanted`, at which frames of these design sizes fit the budget untrimmed.
  static double scaleWithinBudget(const std::vector<FrameSize>& frames, double wanted, std::size_t budgetBytes);

 private:
  std::filesystem::path artFolder;
  unsigned workerCount;
};

}  // namespace art
