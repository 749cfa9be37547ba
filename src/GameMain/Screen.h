#pragma once
#include <vector>

#include "GameMain/StateSink.h"

class GameMain;
namespace display {
class DisplayObject;
class Container;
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

  // The application lost the foreground (the music is paused and the pause flag set already).
  virtual void focusLost() {}
  // Whether the game stays paused when the foreground comes back, waiting for the player instead.
  virtual bool holdsPauseOnActivate() const { return false; }
  // The foreground came back and the game goes on.
  virtual void resumedOnActivate() {}
  // A game controller in use was unplugged.
  virtual void controllerLost() {}
  // Where a controller moves its focus now (the topmost popup, or the whole menu), or nothing while
  // the screen takes the controller's buttons itself.
  virtual display::Container* focusScope() { return nullptr; }
  // The screen is being played: the screensaver must wait.
  virtual bool keepsDisplayAwake() const { return false; }
};
