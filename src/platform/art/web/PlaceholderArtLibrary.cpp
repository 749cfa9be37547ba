// TEMPORARY STAND-IN for the page's art until the art rasterised on the host is served to it: every
// frame becomes a flat tinted panel of the frame's design size (read from the art file), so the page
// runs through start-up to the hub with every rule and hit box as it is. Not for players.
#include <algorithm>
#include <cstdint>

#include "platform/art/ArtLibrary.h"

namespace art {

namespace {

// A tint per symbol, so neighbouring pieces of art can be told apart.
std::uint32_t tintOf(const std::string& symbol) {
  std::uint32_t hash = 2166136261u;
  for (char c : symbol) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return 0x80000000u | (hash & 0x00FFFFFFu);
}

display::TexturePtr panel(const FrameSize& size, std::uint32_t tint) {
  const int width = std::max(1, size.pixelWidth());
  const int height = std::max(1, size.pixelHeight());
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), tint);
  // An opaque outline shows where each piece ends.
  for (int x = 0; x < width; ++x) {
    pixels[static_cast<std::size_t>(x)] = tint | 0xFF000000u;
    pixels[static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = tint | 0xFF000000u;
  }
  for (int y = 0; y < height; ++y) {
    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)] = tint | 0xFF000000u;
    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(width - 1)] =
        tint | 0xFF000000u;
  }
  return std::make_shared<display::Texture>(width, height, std::move(pixels));
}

}  // namespace

ArtLibrary::ArtLibrary(std::filesystem::path folder, unsigned workers) : artFolder(std::move(folder)), workerCount(workers) {}

unsigned ArtLibrary::defaultWorkers() { return 1; }

std::filesystem::path ArtLibrary::fileOf(const std::string& symbol) const { return artFolder / (symbol + FILE_EXTENSION); }

SymbolBuild ArtLibrary::build(const SymbolRequest& request) const { return build(std::vector{request}).front(); }

double ArtLibrary::scaleWithinBudget(const std::vector<FrameSize>&, double, std::size_t) { return 1; }

std::vector<SymbolBuild> ArtLibrary::build(const std::vector<SymbolRequest>& requests, const BuildOptions&,
                                           double* usedScale) const {
  if (usedScale) *usedScale = 1;
  std::vector<SymbolBuild> built(requests.size());
  for (std::size_t index = 0; index < requests.size(); ++index) {
    const SymbolRequest& request = requests[index];
    const std::filesystem::path file = fileOf(request.symbol);
    std::string error;
    std::optional<ArtDocument> document = ArtDocument::read(file, error);
    if (document && document->frameCount() < request.minimumFrames) {
      error = "it has too few frames";
      document.reset();
    }
    if (!document) {
      built[index].error = ArtError{request.symbol, file, error};
      continue;
    }
    auto frames = std::make_shared<display::TextureVector>();
    for (std::size_t frame = 1; frame <= document->frameCount(); ++frame) {
      frames->push_back(panel(document->frame(frame), tintOf(request.symbol)));
    }
    built[index].frames = std::move(frames);
  }
  return built;
}

}  // namespace art
