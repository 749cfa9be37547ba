#pragma once
#include <string>
#include <vector>

#include "automation/Json.h"

class GameMain;
namespace display {
class DisplayObject;
}

// A screen builds its display tree under the root in its constructor and lives until the root
// switches to another screen.
class Screen {
 public:
  virtual ~Screen() = default;
  // Adds the screen's own fields to the frame's trace line (open popups, the run's objects...).
  virtual void trace(automation::Json& line) const { (void)line; }
  // Class names of the open popups, bottom to top.
  virtual automation::Json popupNames() const { return automation::Json::array(); }
  // What the present log follows during a run: the on-stage cells left to right, and the hero.
  virtual std::vector<const display::DisplayObject*> presentedCells() const { return {}; }
  virtual const display::DisplayObject* presentedHero() const { return nullptr; }
};
