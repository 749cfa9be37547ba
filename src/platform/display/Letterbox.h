#pragma once
#include <optional>

#include "platform/display/Canvas.h"
#include "platform/display/Geometry.h"

namespace display {

// Where the 800 x 480 design canvas sits in a window: one scale for both axes (the largest that fits),
// centred, the rest of the window left to black bars. Drawing, touches, the mouse and the text fields
// all go through this one transform, so what is seen is what is hit.
class Letterbox {
 public:
  static constexpr int DESIGN_WIDTH = Canvas::WIDTH;
  static constexpr int DESIGN_HEIGHT = Canvas::HEIGHT;

  Letterbox() : Letterbox(DESIGN_WIDTH, DESIGN_HEIGHT) {}
  // A size that is not positive (a minimised window) counts as 1 pixel, so the scale is never 0.
  Letterbox(int windowWidth, int windowHeight);
  // The canvas stretched over the whole window, each axis on its own (the phones' way).
  static Letterbox stretched(int windowWidth, int windowHeight);

  int windowWidth() const { return width; }
  int windowHeight() const { return height; }
  // The one scale of a fitted canvas (the smaller one of a stretched canvas).
  double scale() const { return canvasScaleX < canvasScaleY ? canvasScaleX : canvasScaleY; }
  double scaleX() const { return canvasScaleX; }
  double scaleY() const { return canvasScaleY; }
  // The canvas in window pixels.
  Rect canvas() const { return canvasRect; }
  // Design units to window pixels (the transform of the scene's root).
  Transform toWindow() const;
  // A window point in design units, or nothing when it lies on a bar.
  std::optional<Point> toDesign(Point window) const;

 private:
  int width;
  int height;
  double canvasScaleX;
  double canvasScaleY;
  Rect canvasRect;
};

}  // namespace display
