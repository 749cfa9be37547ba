/*
 * Finds the touch controls under a node and picks the one a directional step should focus.
 * controlsUnder walks the tree and records each control with its bounds, and neighbour then works
 * on those rectangles alone. The rectangle passed as the starting point must be in the same units
 * as the recorded bounds.
 */
#include "platform/display/FocusNavigation.h"

#include <cmath>

#include "platform/display/Container.h"

namespace display {

namespace {
bool shownAndTouchable(const DisplayObject& object) {
  // The check runs up to the root, past the scope of the search, so a control below a hidden or
  // fully transparent ancestor is left out too.
  for (const DisplayObject* node = &object; node; node = node->parent()) {
    if (!node->visible || !node->touchable || node->alpha <= 0) return false;
  }
  return true;
}

struct Walker : Container {
  static void walk(DisplayObject& node, std::vector<FocusNavigation::Control>& out) {
    if (!node.visible || !node.touchable) return;
    if (node.hasTouchHandlers() && shownAndTouchable(node)) {
      Rect bounds = FocusNavigation::stageBounds(node);
      // A listener with no area of its own is skipped, but its children are still searched below.
      if (!bounds.isEmpty()) out.push_back({&node, bounds});
    }
    if (auto* container = dynamic_cast<Container*>(&node)) {
      for (const auto& child : container->getChildren()) walk(*child, out);
    }
  }
};

Point centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
}  // namespace

std::vector<FocusNavigation::Control> FocusNavigation::controlsUnder(DisplayObject& scope) {
  std::vector<Control> found;
  Walker::walk(scope, found);
  return found;
}

Rect FocusNavigation::stageBounds(const DisplayObject& object) {
  Rect local = object.localBounds();
  Transform t = object.globalTransform();
  Point a = t.apply({local.x, local.y});
  Point b = t.apply({local.right(), local.bottom()});
  // A negative scale swaps the two corners, so the smaller coordinate becomes the origin and the
  // size is made positive.
  return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

std::optional<std::size_t> FocusNavigation::neighbour(const Rect& from, const std::vector<Control>& controls,
                                                      FocusDirection direction) {
  const Point start = centre(from);
  std::optional<std::size_t> best;
  float bestScore = 0;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Point to = centre(controls[i].bounds);
    const float dx = to.x - start.x;
    const float dy = to.y - start.y;
    float along = 0;
    float across = 0;
    float pastEdge = 0;  // how far the centre lies beyond the focused control's edge that way
    switch (direction) {
      case FocusDirection::LEFT: along = -dx; across = dy; pastEdge = from.x - to.x; break;
      case FocusDirection::RIGHT: along = dx; across = dy; pastEdge = to.x - from.right(); break;
      case FocusDirection::UP: along = -dy; across = dx; pastEdge = from.y - to.y; break;
      case FocusDirection::DOWN: along = dy; across = dx; pastEdge = to.y - from.bottom(); break;
    }
    // A control beside the focused one, its centre within the focused one's reach, is not that way.
    if (pastEdge <= 0) continue;
    // Going right from a centre at (125, 125), a control at (225, 125) scores 100, while one at
    // (185, 165) scores 60 + 2 * 40 = 140, so the farther one straight ahead wins.
    const float score = along + CROSS_WEIGHT * std::fabs(across);
    // On equal scores the earlier control in the list stays chosen.
    if (!best || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace display
