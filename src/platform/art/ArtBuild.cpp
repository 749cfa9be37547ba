/*
 * Works out bitmap sizes for art frames and weighs them against memory budgets before anything is
 * drawn. The scale search and the limit check both count four bytes per pixel of whole-pixel frame
 * sizes.
 */
#include "platform/art/ArtBuild.h"

#include <cmath>

namespace art {

int pixelSide(int designSide, double scale) {
  if (designSide <= 0) return 0;
  // Subtracting 1e-6 absorbs floating-point noise: 100 * 1.1 comes out slightly above 110 and
  // would otherwise round up to 111.
  const double side = std::ceil(designSide * scale - 1e-6);
  return side < 1 ? 1 : static_cast<int>(side);
}

double scaleWithinBudget(const std::vector<FrameSize>& frames, double wanted, std::size_t budgetBytes) {
  // Written as a negation so that NaN, which fails every ordering test, also ends up at scale 1.
  if (!(wanted > 0)) return 1;
  if (budgetBytes == 0) return wanted;
  auto bytesAt = [&frames](double scale) {
    double total = 0;
    for (const FrameSize& frame : frames) {
      total += static_cast<double>(pixelSide(frame.pixelWidth(), scale)) * pixelSide(frame.pixelHeight(), scale) * 4.0;
    }
    return total;
  };
  double scale = wanted;
  // Rounding up to whole pixels makes bytes grow a little faster than the square of the scale, so a
  // few shrinking steps settle it.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const double bytes = bytesAt(scale);
    if (bytes <= static_cast<double>(budgetBytes)) return scale;
    // Bytes follow the square of the scale, so at four times the budget the scale is multiplied by
    // 0.5 * 0.999.
    scale *= std::sqrt(static_cast<double>(budgetBytes) / bytes) * 0.999;
  }
  return scale;
}

std::optional<std::string> chargeLimit(TextureBudget& limit, const std::vector<FrameSize>& frames) {
  std::uint64_t needed = 0;
  for (std::size_t index = 0; index < frames.size(); ++index) {
    const FrameSize& size = frames[index];
    needed += static_cast<std::uint64_t>(size.pixelWidth()) * static_cast<std::uint64_t>(size.pixelHeight()) *
              TextureBudget::BYTES_PER_PIXEL;
    if (needed > limit.bytesLeft) {
      return ArtDocument::frameId(index + 1) + " passes the texture budget: the art's textures would take more than " +
             std::to_string(limit.bytesLeft / (1024 * 1024)) + " MiB left of it at scale 1";
    }
  }
  // Reached only when every frame fitted, so a refusal leaves the limit untouched.
  limit.bytesLeft -= needed;
  return std::nullopt;
}

std::optional<std::string> tooFewFrames(std::size_t frames, std::size_t minimum) {
  if (frames >= minimum) return std::nullopt;
  return "it has " + std::to_string(frames) + " frame" + (frames == 1 ? "" : "s") + ", the game needs at least " +
         std::to_string(minimum);
}

}  // namespace art
