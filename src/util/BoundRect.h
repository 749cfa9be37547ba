#pragma once

// A collision rectangle as four edges measured from its owner's origin (y grows downward). right and
// bottom are edges, not a width and a height; RunRules places and tests them.
struct BoundRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  bool operator==(const BoundRect&) const = default;
};
