#include "Module/FocusRing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Distance from a point to the outline of a rounded rectangle centred at the origin (negative inside).
float roundedBoxDistance(float px, float py, float halfWidth, float halfHeight, float radius) {
  const float qx = std::fabs(px) - (halfWidth - radius);
  const float qy = std::fabs(py) - (halfHeight - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// How much of a pixel at distance d lies within [from, to], with a one-pixel soft edge.
float band(float d, float from, float to) {
  return std::clamp(std::min(d - from, to - d) + 0.5f, 0.0f, 1.0f);
}

std::uint32_t argb(std::uint32_t rgb, float alpha) {
  const auto a = static_cast<std::uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
  return (a << 24) | (rgb & 0xffffffu);
}
}  // namespace

FocusRing::FocusRing() {
  name = "focusRing";
  touchable = false;
  visible = false;
}

display::TexturePtr FocusRing::draw(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const float halfWidth = static_cast<float>(width) / 2 - GLOW - EDGE;
  const float halfHeight = static_cast<float>(height) / 2 - GLOW - EDGE;
  const float radius = std::min({CORNER, halfWidth, halfHeight});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float px = static_cast<float>(x) + 0.5f - static_cast<float>(width) / 2;
      const float py = static_cast<float>(y) + 0.5f - static_cast<float>(height) / 2;
      // From the inside out: a thin dark line, the bright stroke, a dark line again, then a soft glow:
      // the dark lines keep the ring readable on light art, the glow on dark.
      const float d = roundedBoxDistance(px, py, halfWidth, halfHeight, radius);
      const float stroke = band(d, -STROKE, 0);
      const float inner = band(d, -STROKE - EDGE, -STROKE) * EDGE_ALPHA;
      const float outer = band(d, 0, EDGE) * EDGE_ALPHA;
      const float beyond = d - EDGE;
      const float glow = beyond > 0 && beyond < GLOW ? GLOW_ALPHA * (1 - beyond / GLOW) * (1 - beyond / GLOW) : 0.0f;
      std::uint32_t colour = 0;
      if (stroke >= std::max({inner, outer, glow})) {
        colour = argb(RING_RGB, stroke);
      } else if (inner > 0 || outer > 0) {
        colour = argb(EDGE_RGB, std::max(inner, outer));
      } else if (glow > 0) {
        colour = argb(RING_RGB, glow);
      }
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = colour;
    }
  }
  return std::make_shared<display::Texture>(width, height, std::move(pixels));
}

void FocusRing::surround(const display::Rect& control) {
  const float margin = GAP + STROKE + EDGE + GLOW;
  const int width = static_cast<int>(std::ceil(control.width + 2 * margin));
  const int height = static_cast<int>(std::ceil(control.height + 2 * margin));
  if (width != drawnWidth || height != drawnHeight) {
    setTexture(draw(width, height));
    drawnWidth = width;
    drawnHeight = height;
  }
  x = std::round(control.x - margin);
  y = std::round(control.y - margin);
  visible = true;
}
