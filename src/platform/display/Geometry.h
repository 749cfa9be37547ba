/*
 * Provides the points, rectangles and rotation-free transforms that layout, hit testing and
 * drawing compute with. A Transform scales first and then translates, and transforms chain from
 * parent to child.
 */
#pragma once

namespace display {

struct Point {
  float x = 0;
  float y = 0;
};

// An axis-aligned rectangle by its top-left corner and size.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  float right() const { return x + width; }
  float bottom() const { return y + height; }
  // The right and bottom edges are outside, so a point on the border of two adjoining rectangles
  // belongs to just one.
  bool contains(float px, float py) const { return px >= x && py >= y && px < right() && py < bottom(); }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  Rect united(const Rect& other) const;
};

// Translation and scale; the scene graph has no rotation.
struct Transform {
  float tx = 0;
  float ty = 0;
  float sx = 1;
  float sy = 1;

  Point apply(Point p) const { return {tx + p.x * sx, ty + p.y * sy}; }
  // Both scales must be nonzero.
  Point applyInverse(Point p) const { return {(p.x - tx) / sx, (p.y - ty) / sy}; }
  // The child applies first: scale 2 at tx 10 with a child at tx 5 puts the child's origin at 20.
  Transform then(const Transform& child) const {
    return {tx + child.tx * sx, ty + child.ty * sy, sx * child.sx, sy * child.sy};
  }
};

inline Rect Rect::united(const Rect& other) const {
  // An empty rectangle adds nothing, so its position cannot stretch the result.
  if (isEmpty()) return other;
  if (other.isEmpty()) return *this;
  float left = x < other.x ? x : other.x;
  float top = y < other.y ? y : other.y;
  float r = right() > other.right() ? right() : other.right();
  float b = bottom() > other.bottom() ? bottom() : other.bottom();
  return {left, top, r - left, b - top};
}

}  // namespace display
