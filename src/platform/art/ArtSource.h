#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/art/ArtBuild.h"

namespace art {

// What a build made: every requested symbol in request order, and the scale its pixels have.
struct ArtBatch {
  std::vector<SymbolBuild> built;
  double scale = 1;
};

// A build under way. The frame thread asks whether it is done without ever waiting for it.
class PendingArt {
 public:
  virtual ~PendingArt() = default;
  // True once take() has everything; never blocks.
  virtual bool ready() = 0;
  // The result, once; only after ready().
  virtual ArtBatch take() = 0;
};

// Where the game's textures come from. The desktop rasterises the SVG art on worker threads; the
// browser decodes art rasterised when the page was built. Game code sees only this.
class ArtSource {
 public:
  virtual ~ArtSource() = default;
  // Starts building; the frame thread goes on meanwhile and polls the result.
  virtual std::unique_ptr<PendingArt> start(std::vector<SymbolRequest> requests, BuildOptions options) = 0;
  // Builds at once on this thread (the start image, which is needed before anything is shown).
  virtual ArtBatch buildNow(const std::vector<SymbolRequest>& requests, const BuildOptions& options) = 0;
  // The scale a build of all the art asking for `wanted` within `budgetBytes` would get, where the
  // source can tell without building (art packed at a few whole scales); nothing where it cannot.
  virtual std::optional<double> scaleFor(double wanted, std::size_t budgetBytes) {
    (void)wanted;
    (void)budgetBytes;
    return std::nullopt;
  }
};

// The platform's art source for the art in this folder (one SVG file per symbol on the desktop).
std::unique_ptr<ArtSource> openArtSource(const std::filesystem::path& artFolder);

}  // namespace art
