#include <future>

#include "platform/art/ArtLibrary.h"
#include "platform/art/ArtSource.h"

namespace art {

namespace {

class FuturePendingArt final : public PendingArt {
 public:
  explicit FuturePendingArt(std::future<ArtBatch> work) : result(std::move(work)) {}
  // The future's own destructor waits, so a build never outlives what it reports to.
  bool ready() override { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  ArtBatch take() override { return result.get(); }

 private:
  std::future<ArtBatch> result;
};

// The SVG files rasterised by the art library, its worker threads spread over the cores.
class LibraryArtSource final : public ArtSource {
 public:
  explicit LibraryArtSource(std::filesystem::path folder) : library(std::move(folder)) {}

  std::unique_ptr<PendingArt> start(std::vector<SymbolRequest> requests, BuildOptions options) override {
    return std::make_unique<FuturePendingArt>(
        std::async(std::launch::async, [library = library, requests = std::move(requests), options] {
          ArtBatch batch;
          batch.built = library.build(requests, options, &batch.scale);
          return batch;
        }));
  }

  ArtBatch buildNow(const std::vector<SymbolRequest>& requests, const BuildOptions& options) override {
    ArtBatch batch;
    batch.built = library.build(requests, options, &batch.scale);
    return batch;
  }

 private:
  ArtLibrary library;
};

}  // namespace

std::unique_ptr<ArtSource> openArtSource(const std::filesystem::path& artFolder) {
  return std::make_unique<LibraryArtSource>(artFolder);
}

}  // namespace art
