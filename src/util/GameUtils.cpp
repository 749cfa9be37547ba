/*
 * Moves rectangles from their owners' origins to display coordinates, then leaves the verdict to
 * RunRules. A collision test can also lay two display objects over the placed rectangles.
 */
#include "util/GameUtils.h"

#include "Objects/RunRules.h"

GameUtils& GameUtils::getInstance() {
  static GameUtils instance;
  return instance;
}

BoundRect GameUtils::placed(display::Point origin, const BoundRect& rect) { return RunRules::placed(origin.x, origin.y, rect); }

// Size comes from the edges: left 10 and right 50 make a width of 40.
void GameUtils::show(display::DisplayObject& object, const BoundRect& rect) {
  object.x = static_cast<float>(rect.left);
  object.y = static_cast<float>(rect.top);
  object.setWidth(static_cast<float>(rect.right - rect.left));
  object.setHeight(static_cast<float>(rect.bottom - rect.top));
}

bool GameUtils::refRectCollision(display::Point originA, const BoundRect& a, display::Point originB, const BoundRect& b,
                                 display::DisplayObject* showA, display::DisplayObject* showB) const {
  const BoundRect first = placed(originA, a);
  const BoundRect second = placed(originB, b);
  // The objects are only drawn over the rectangles; the result below is the same with or without
  // them.
  if (showA && showB) {
    show(*showA, first);
    show(*showB, second);
  }
  return RunRules::overlaps(first, second);
}

bool GameUtils::refPointRectCollision(display::Point point, display::Point origin, const BoundRect& rect) const {
  return RunRules::contains(placed(origin, rect), point.x, point.y);
}
