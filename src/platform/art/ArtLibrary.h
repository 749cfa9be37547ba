#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/art/ArtBuild.h"
#include "platform/art/ArtDocument.h"

namespace art {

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
    return build(requests, BuildOptions{1, 0, false, limit});
  }
  SymbolBuild build(const SymbolRequest& request) const;
  // The same at a render scale; usedScale (if given) receives the scale the budget left.
  std::vector<SymbolBuild> build(const std::vector<SymbolRequest>& requests, const BuildOptions& options,
                                 double* usedScale = nullptr) const;
  // The largest scale, at most `wanted`, at which frames of these design sizes fit the budget untrimmed.
  static double scaleWithinBudget(const std::vector<FrameSize>& frames, double wanted, std::size_t budgetBytes) {
    return art::scaleWithinBudget(frames, wanted, budgetBytes);
  }

 private:
  std::filesystem::path artFolder;
  unsigned workerCount;
};

}  // namespace art
