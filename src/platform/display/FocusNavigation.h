#pragma once
#include <optional>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/Geometry.h"

namespace display {

class Container;

enum class FocusDirection { LEFT, RIGHT, UP, DOWN };

// Moving a focus between controls by their place on screen, for controllers and keys that have no
// pointer. A control is an object that listens to touches and can be touched where it is drawn.
class FocusNavigation {
 public:
  // A step across is worth this many steps along the way asked for: the control straight ahead wins
  // over a nearer one off to the side.
  static constexpr float CROSS_WEIGHT = 2;

  struct Control {
    DisplayObject* object = nullptr;
    Rect bounds;  // in stage units
  };

  // The visible, touchable controls under scope, in draw order.
  static std::vector<Control> controlsUnder(DisplayObject& scope);

  // The index of the control that a step from `from` in `direction` reaches: among those whose
  // centre lies beyond the edge of `from` that way, the one whose centre is nearest along it, a step
  // across counting CROSS_WEIGHT times.
  // Nothing when no control lies that way.
  static std::optional<std::size_t> neighbour(const Rect& from, const std::vector<Control>& controls,
                                              FocusDirection direction);

  // The object's bounds in stage units.
  static Rect stageBounds(const DisplayObject& object);
};

}  // namespace display
