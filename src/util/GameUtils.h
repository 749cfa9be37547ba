#pragma once
#include "platform/display/DisplayObject.h"
#include "platform/display/Geometry.h"
#include "util/BoundRect.h"

// The two geometric tests of the run. A rectangle is placed by adding its owner's origin to its four
// edges. The tests are deliberately not symmetric for rectangles that only touch, and a point on an
// edge counts as inside: the level's sizes were tuned to exactly these edges.
class GameUtils {
 public:
  static GameUtils& getInstance();

  // Whether A placed at originA and B placed at originB overlap. Given the two display objects, they
  // are moved and sized over the two placed rectangles, to see them while tuning; give both or none.
  bool refRectCollision(display::Point originA, const BoundRect& a, display::Point originB, const BoundRect& b,
                        display::DisplayObject* showA = nullptr, display::DisplayObject* showB = nullptr) const;
  // Whether the point lies inside the rectangle placed at the origin, all four edges included.
  bool refPointRectCollision(display::Point point, display::Point origin, const BoundRect& rect) const;

  static BoundRect placed(display::Point origin, const BoundRect& rect);

 private:
  GameUtils() = default;
  // One axis. When A starts at or before B, A must reach strictly past B's start; when B starts
  // first, B reaching A's start is enough.
  static bool spansOverlap(double startA, double endA, double startB, double endB);
  static void show(display::DisplayObject& object, const BoundRect& rect);
};
