#pragma once
#include <vector>

#include "GameMain/StateSink.h"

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
  virtual void trace(StateSink& line) const { (void)line; }
  // Class names of the open popups, bottom to top, added to a list.
  virtual void popupNames(StateSink& names) const { (void)names; }
  // What the present log follows during a run: the on-stage cells left to right, and the hero.
  virtual std::vector<const display::DisplayObject*> presentedCells() const { return {}; }
  virtual const display::DisplayObject* presentedHero() const { return nullptr; }
};
