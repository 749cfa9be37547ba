#pragma once
#include "GameMain/StateSink.h"

class GameMain;

// A screen builds its display tree under the root in its constructor and lives until the root
// switches to another screen.
class Screen {
 public:
  virtual ~Screen() = default;
  // Adds the screen's own fields to the frame's trace line (open popups, the run's objects...).
  virtual void trace(StateSink& line) const { (void)line; }
  // Class names of the open popups, bottom to top, added to a list.
  virtual void popupNames(StateSink& names) const { (void)names; }
};
