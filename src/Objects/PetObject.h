#pragma once
#include <vector>

#include "platform/display/FrameSprite.h"
#include "platform/display/Geometry.h"
#include "util/AniMap.h"
#include "util/BoundRect.h"

class StateSink;
class GameData;

// The companion that floats behind the hero, now and then dashes ahead, waits there to cut the first
// obstacle that comes into reach, and returns. Its position is its top-left corner.
class PetObject : public display::FrameSprite {
 public:
  static constexpr unsigned ACTION_STAND = 0;
  static constexpr unsigned ACTION_RUN_FOWARD = 1;
  static constexpr unsigned ACTION_RUN_BACK = 2;
  static constexpr unsigned ACTION_ACTION = 3;
  static constexpr unsigned ACTION_WAIT = 4;

  static constexpr unsigned ANI_STAND = 0;
  static constexpr unsigned ANI_READY = 1;
  static constexpr unsigned ANI_ACTION = 2;

  static constexpr display::Point INIT_POINT{80, 200};
  static constexpr display::Point ACTION_POINT{500, 250};
  static constexpr float RUN_STEP = 25;
  static constexpr double BOB_STEP = 0.2;
  static constexpr double BOB_PERIOD = 6.28;
  static constexpr double BOB_HEIGHT = 10;
  // A wait lasts this many frames beyond the resting time.
  static constexpr int WAIT_EXTRA = 100;
  static constexpr unsigned CUT_SOUND_TIME = 5;
  static constexpr unsigned STRIKE_TIME = 25;
  // Strike zone: ahead of the pet, reaching past it and down.
  static constexpr double WAIT_REACH_LEFT = 150;
  static constexpr double REACH_RIGHT = 100;
  static constexpr double STRIKE_REACH_DOWN = 70;

  // The pet with the level its record has in the game's store.
  PetObject();
  // The pet with the level its record has in this store.
  explicit PetObject(const GameData& gd);

  // Selects the animation and restarts the bobbing. The frame stays: the next step goes on from it.
  void setAnimation(unsigned animation, unsigned offset = 0);
  void setAction(unsigned action);
  void updateAnimation();
  BoundRect getBoundRect() const;
  // Home again with a newly drawn resting time; action, timers and animation stay as they are.
  void reset();

  // The pet's state for the frame trace.
  void trace(StateSink& pet) const;

  double getActionTimeBase() const { return actionTimeBase; }

  unsigned currentAction = ACTION_STAND;
  unsigned currentAni = ANI_STAND;
  double currentTimeCount = 0;  // phase of the bobbing, radians
  unsigned currentActionTime = 0;
  unsigned nextAction = 150;  // the resting time of this cycle, frames

 private:
  void stepFrame();
  void stepBobbing();
  void stepAction();
  void setNextActionTime();

  std::vector<AniMap> aniMap;
  double actionTimeBase = 150;
  display::Point initPoint = INIT_POINT;
  display::Point actionPoint = ACTION_POINT;
};
