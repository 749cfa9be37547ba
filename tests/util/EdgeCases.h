#pragma once
#include <ostream>

#include "platform/display/Geometry.h"
#include "util/BoundRect.h"

// The run's rectangle edges, shared by the tests of the geometric helpers and of the run rules.
namespace edge_cases {

struct RectCase {
  const char* what;
  display::Point originA;
  BoundRect a;
  display::Point originB;
  BoundRect b;
  bool overlap;
};

// A failing or listed case names itself by what it shows, not by its bytes.
inline void PrintTo(const RectCase& c, std::ostream* out) { *out << c.what; }

// The edges decide: rectangles that only touch overlap when B lies left of or above A, not the other
// way round.
inline const RectCase RECT_CASES[] = {
    {"A just left of B, edges touching", {0, 0}, {0, 0, 10, 10}, {0, 0}, {10, 0, 20, 10}, false},
    {"B just left of A, edges touching", {0, 0}, {10, 0, 20, 10}, {0, 0}, {0, 0, 10, 10}, true},
    {"A just above B, edges touching", {0, 0}, {0, 0, 10, 10}, {0, 0}, {0, 10, 10, 20}, false},
    {"B just above A, edges touching", {0, 0}, {0, 10, 10, 20}, {0, 0}, {0, 0, 10, 10}, true},
    {"same left edge", {0, 0}, {5, 0, 6, 10}, {0, 0}, {5, 0, 30, 10}, true},
    {"one unit of overlap across", {0, 0}, {0, 0, 11, 10}, {0, 0}, {10, 0, 20, 10}, true},
    {"a gap of one unit across", {0, 0}, {0, 0, 10, 10}, {0, 0}, {11, 0, 20, 10}, false},
    {"overlap across, apart down", {0, 0}, {0, 0, 20, 10}, {0, 0}, {5, 30, 25, 40}, false},
    {"the origins place the rectangles", {100, 50}, {0, 0, 10, 10}, {105, 55}, {0, 0, 10, 10}, true},
    {"origins apart", {100, 50}, {0, 0, 10, 10}, {0, 0}, {0, 0, 10, 10}, false},
    {"B inside A", {0, 0}, {0, 0, 100, 100}, {0, 0}, {40, 40, 60, 60}, true},
};

}  // namespace edge_cases
