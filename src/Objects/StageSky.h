#pragma once
#include "platform/display/Image.h"

class GameData;
class StageManager;

// The incoming stage's sky, laid over the whole canvas under the stage while the stage fades over to
// the other one, so the hero runs through a change of scenery rather than over a black void. A player
// who switched the background off chose a plain black stage, and keeps it.
//
// It looks at the stage every frame, after the run loop has scrolled it (it lies above the root that
// runs the loop) and before the stage's own fade step; a change runs on through a pause, and so does
// this. The owner drops it (dispose) before the stage goes.
class StageSky : public display::Image {
 public:
  static constexpr float CANVAS_WIDTH = 800;
  static constexpr float CANVAS_HEIGHT = 480;

  StageSky(const StageManager& stage, const GameData& settings);

  void follow();

 private:
  const StageManager& stage;
  const GameData& settings;
};
