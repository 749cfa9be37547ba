#pragma once
#include "platform/display/DisplayObject.h"
#include "platform/display/Geometry.h"
#include "util/BoundRect.h"

// The run's two geometric tests (RunRules holds them) for rectangles placed at display points, and a
// way to see the placed rectangles while tuning.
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
  static void show(display::DisplayObject& object, const BoundRect& rect);
};
