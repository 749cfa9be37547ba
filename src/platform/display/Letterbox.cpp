/*
 * Computes the scale and offset that place the design canvas in a window, and maps points between
 * the two. Both construction ways fill the same fields, so toWindow and toDesign work alike for
 * fitted and stretched canvases.
 */
#include "platform/display/Letterbox.h"

#include <algorithm>

namespace display {

Letterbox::Letterbox(int windowWidth, int windowHeight)
    : width(std::max(1, windowWidth)), height(std::max(1, windowHeight)) {
  // The tighter axis decides: a 1000 x 480 window allows 1.25 across but 1 down, so the scale is 1
  // and bars of 100 pixels stand left and right.
  canvasScaleX = std::min(static_cast<double>(width) / DESIGN_WIDTH, static_cast<double>(height) / DESIGN_HEIGHT);
  canvasScaleY = canvasScaleX;
  const double canvasWidth = DESIGN_WIDTH * canvasScaleX;
  const double canvasHeight = DESIGN_HEIGHT * canvasScaleY;
  // Whole-pixel offsets keep the canvas's edges, and the art's, on pixel boundaries.
  const double left = static_cast<double>(static_cast<int>((width - canvasWidth) / 2));
  const double top = static_cast<double>(static_cast<int>((height - canvasHeight) / 2));
  canvasRect = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(canvasWidth),
                static_cast<float>(canvasHeight)};
}

Letterbox Letterbox::stretched(int windowWidth, int windowHeight) {
  Letterbox box(windowWidth, windowHeight);
  // Replaces the fitted values; the constructor has already raised the sizes to at least 1.
  box.canvasScaleX = static_cast<double>(box.width) / DESIGN_WIDTH;
  box.canvasScaleY = static_cast<double>(box.height) / DESIGN_HEIGHT;
  box.canvasRect = {0, 0, static_cast<float>(box.width), static_cast<float>(box.height)};
  return box;
}

Transform Letterbox::toWindow() const {
  return {canvasRect.x, canvasRect.y, static_cast<float>(canvasScaleX), static_cast<float>(canvasScaleY)};
}

std::optional<Point> Letterbox::toDesign(Point window) const {
  if (!canvasRect.contains(window.x, window.y)) return std::nullopt;
  return toWindow().applyInverse(window);
}

}  // namespace display
