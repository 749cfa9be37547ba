#pragma once
#include <cstdint>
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
// pass `limit` even at scale 1 is refused outright (broken or hostile art).
struct BuildOptions {
  double scale = 1;
  std::size_t budgetBytes = 0;
  bool trim = false;
  TextureBudget* limit = nullptr;
};

// The bitmap side of a design length at a scale; never 0 for a frame that has a size.
int pixelSide(int designSide, double scale);

// The largest scale, at most `wanted`, at which frames of these design sizes fit the budget untrimmed.
double scaleWithinBudget(const std::vector<FrameSize>& frames, double wanted, std::size_t budgetBytes);

// Counts a symbol's frames at scale 1 against the limit and takes them off it; when they would pass
// it, nothing is taken and the reason names the frame (from 1) where they would.
std::optional<std::string> chargeLimit(TextureBudget& limit, const std::vector<FrameSize>& frames);

// Why a symbol with `frames` frames cannot serve a request for at least `minimum`; nothing when it can.
std::optional<std::string> tooFewFrames(std::size_t frames, std::size_t minimum);

}  // namespace art
