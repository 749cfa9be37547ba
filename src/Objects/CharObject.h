#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/FrameSprite.h"
#include "platform/display/Geometry.h"
#include "util/AniMap.h"
#include "util/BoundRect.h"

class StateSink;
class GameData;

// The hero of a run. Not a display object itself: it owns the sprite that the stage puts into its
// character layer. The run loop and the collision step read and write the public state directly;
// the hero itself only steps its animation, reports its geometry and plays its sounds.
class CharObject {
 public:
  static constexpr unsigned ACTION_STAND = 0;
  static constexpr unsigned ACTION_RUNNING = 1;
  static constexpr unsigned ACTION_JUMP = 2;
  static constexpr unsigned ACTION_SLICE = 3;
  static constexpr unsigned ACTION_DEAD = 4;

  static constexpr unsigned ANI_STAND = 0;
  static constexpr unsigned ANI_RUN = 1;
  static constexpr unsigned ANI_JUMP = 2;
  static constexpr unsigned ANI_DOUBLE_JUMP = 3;
  static constexpr unsigned ANI_SLICE = 4;
  static constexpr unsigned ANI_DEAD = 5;

  static constexpr unsigned MAX_QUIBS = 8;

  static constexpr unsigned SOUND_JUMP = 0;
  static constexpr unsigned SOUND_SLIDE = 1;
  static constexpr unsigned SOUND_CRASHED = 2;
  static constexpr unsigned SOUND_DEATH = 3;

  static constexpr unsigned BASE_HP = 1000;
  static constexpr double BASE_JUMP_POWER = 34;
  static constexpr unsigned QUIB_POWA_TIME = 120;
  // Where the feet are inside every hero's frames, from the sprite's top-left corner.
  static constexpr display::Point GROUND_POINT{64, 125};

  // The hero chosen on the hub (charSelected of the game's store).
  CharObject();
  // The hero that this store has selected, with that hero's progression.
  explicit CharObject(const GameData& gd);
  CharObject(const CharObject&) = delete;
  CharObject& operator=(const CharObject&) = delete;

  double getJumpPower() const { return jumpPower; }
  // Ignored while dead, so nothing replaces the death animation until a restart changes the action.
  void setAnimation(unsigned animation, unsigned offset = 0);
  void updateAnimation();
  // No rectangle while dead.
  std::optional<BoundRect> getBoundRect() const;

  const std::shared_ptr<display::FrameSprite>& getMC() const { return mc; }
  unsigned getMaxHP() const { return maxHP; }
  const display::Point& getGroundPoint() const { return groundPoint; }
  display::Point getFeetPoint() const;
  void setFeetX(double x);
  void incX(double dx);
  void setFeetY(double y);
  void incY(double dy);

  void playSound(unsigned slot) const;
  // The hero's share of the scroll speed; power mode doubles it.
  double getSpeedMulti() const;
  // The hero's own multiplier, before power mode.
  double getBaseSpeedMulti() const { return speedXMulti; }
  unsigned getQuibPowaTime() const { return quibPowaTime; }

  // The hero's state for the frame trace.
  void trace(StateSink& hero) const;

  bool alive = true;
  unsigned invicibleCount = 0;
  int quibPowaCount = 0;
  double currentSpeedY = 0;
  bool doubleJumpAvalible = true;
  bool onGround = false;
  unsigned currentAction = ACTION_STAND;
  unsigned currentAni = ANI_STAND;
  unsigned currentQuibs = 0;
  double currentHP = BASE_HP;

 private:
  std::vector<AniMap> aniMap;
  std::vector<unsigned> soundMap;
  std::shared_ptr<display::FrameSprite> mc;
  double speedXMulti = 1;
  double jumpPower = BASE_JUMP_POWER;
  unsigned quibPowaTime = QUIB_POWA_TIME;
  unsigned maxHP = BASE_HP;
  display::Point groundPoint = GROUND_POINT;
};
