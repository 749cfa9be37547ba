#include "util/GameUtils.h"

GameUtils& GameUtils::getInstance() {
  static GameUtils instance;
  return instance;
}

BoundRect GameUtils::placed(display::Point origin, const BoundRect& rect) {
  return {origin.x + rect.left, origin.y + rect.top, origin.x + rect.right, origin.y + rect.bottom};
}

bool GameUtils::spansOverlap(double startA, double endA, double startB, double endB) {
  if (startA <= startB) return endA > startB;
  return endB >= startA;
}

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
  if (showA && showB) {
    show(*showA, first);
    show(*showB, second);
  }
  return spansOverlap(first.left, first.right, second.left, second.right) &&
         spansOverlap(first.top, first.bottom, second.top, second.bottom);
}

bool GameUtils::refPointRectCollision(display::Point point, display::Point origin, const BoundRect& rect) const {
  const BoundRect area = placed(origin, rect);
  return point.x >= area.left && point.x <= area.right && point.y >= area.top && point.y <= area.bottom;
}
