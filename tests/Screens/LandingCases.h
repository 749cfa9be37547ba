#pragma once
#include <ostream>

#include "Objects/ScrollBlock.h"

// Feet falling onto ground pieces: a cell of one ground piece at cellX, then holes; the feet and the
// speed before the frame, and whether the frame lands them. Shared by the run screen's tests and the
// forecast's.
namespace landing_cases {

using SB = ScrollBlock;
constexpr unsigned G = SB::OFFICE_GROUND;

struct Landing {
  const char* what;
  unsigned ground;
  float cellX;
  double feet;
  double speed;
  bool lands;
};

// A failing case names itself by what it shows.
inline void PrintTo(const Landing& c, std::ostream* out) { *out << c.what; }

// The feet stand at x 210. A left-hole piece is solid over its first 32 units, a right-hole piece over
// its last 8; the right-hole piece stands 40 into its cell, and its rectangle goes with it.
inline const Landing LANDINGS[] = {
    {"feet reaching the top edge exactly", G, 150, 386, 0.4, true},
    {"the rectangle goes down a whole piece", G, 150, 470, 3.6, true},
    {"below the piece's bottom", G, 150, 490, 3.6, false},
    {"left-hole piece, feet on its last solid unit", SB::OFFICE_GROUND_LEFT_HOLE, 178, 387, 0.4, true},
    {"left-hole piece, feet one unit past it", SB::OFFICE_GROUND_LEFT_HOLE, 177, 387, 0.4, false},
    {"right-hole piece, feet on its solid fifth as drawn", SB::OFFICE_GROUND_RIGHT_HOLE, 138, 387, 0.4, true},
    {"right-hole piece, feet where the cell's own origin would put it", SB::OFFICE_GROUND_RIGHT_HOLE, 178, 387, 0.4,
     false},
    {"forest right-hole piece as drawn", SB::FLOREST_GROUND_RIGHT_HOLE, 130, 387, 0.4, true},
    {"a hole", SB::HOLE_SMALL, 150, 387, 0.4, false},
};

}  // namespace landing_cases
