#pragma once
#include <optional>

#include "util/BoundRect.h"

// The rules of a run's motion and contacts, over plain numbers and placed rectangles (stage units,
// y downward; a placed rectangle has its owner's origin added). The run screen plays by them and the
// built-in player looks ahead with them, so a rule changed here changes both.
class RunRules {
 public:
  static constexpr double GRAVITY = 3.6;
  static constexpr double MAX_Y_SPEED = 30;
  static constexpr double MAX_X_SPEED = 30;
  static constexpr unsigned GAME_SPEED = 480;
  // Health lost every frame at game speed 1.
  static constexpr double HP_DRAIN = 0.3;
  static constexpr double CRASH_DAMAGE = 200;
  // Frames of invincibility after a crash.
  static constexpr unsigned CRASH_INVINCIBLE = 30;
  // Invincibility outlasts the doubled speed of power mode by a fifth: the hero comes out of it safely.
  static constexpr double POWER_INVINCIBLE_SHARE = 1.2;
  // Points for the QuibPowa that starts power mode, and for every other one.
  static constexpr unsigned POWER_POINTS = 2000;
  static constexpr unsigned QUIBPOWER_POINTS = 100;

  // The hero's height as the run keeps it: the sprite's top in the sprite's own float, so that a
  // landing or a fall comes on the same frame wherever it is worked out.
  struct Body {
    float spriteY = 0;
    double speedY = 0;
  };

  // Where the feet are for a sprite top, and the sprite top that puts the feet on a line.
  static double feetY(float spriteY, float feetOffsetY) { return static_cast<double>(spriteY + feetOffsetY); }
  static float spriteYForFeet(double feetLine, float feetOffsetY) { return static_cast<float>(feetLine - feetOffsetY); }

  // One frame of gravity for a hero in the air. An invincible hero runs over holes: its feet stay
  // on the ground line. A hero who died in the air comes down on the ground line; one who fell into
  // a hole (below the line but not yet past the death line) falls on.
  static void fall(Body& body, float feetOffsetY, double groundLine, double deathLine, bool invincible, bool dead);

  // The hero's speed multiplier: power mode doubles the hero's own.
  static double speedMulti(double heroMulti, bool powered) { return powered ? heroMulti * 2 : heroMulti; }

  // The whole step the stage scrolls by in a frame that asks for `speed` (negative: to the left):
  // a long gap between frames moves at most MAX_X_SPEED, and every cell moves by the same whole step.
  static double scrollStep(double speed);

  // The run is over once health is gone or the feet are below the death line.
  static bool isOver(double health, double feetY, double deathLine) { return health <= 0 || fellOut(feetY, deathLine); }
  static bool fellOut(double feetY, double deathLine) { return feetY > deathLine; }

  // Feet falling (speed downward) onto a platform's placed rectangle land, all four edges included.
  static bool lands(double speedY, double feetX, double feetY, const BoundRect& platform);

  // A hero that is not invincible and has a body (some actions have none) crashes into an obstacle
  // it overlaps.
  static bool crashes(const std::optional<BoundRect>& heroBody, unsigned invincible, const BoundRect& obstacle);
  // A waiting pet strikes an obstacle in its reach, except the marker that changes the stage.
  static bool strikes(bool petWaiting, bool changesStage, const BoundRect& petBody, const BoundRect& obstacle);
  // The hero's body takes an item it overlaps. In a frame, items are taken from one cell only: the
  // first cell, left to right, with an item the body overlaps; later cells wait for the next frame.
  static bool picksUp(const BoundRect& heroBody, const BoundRect& item) { return overlaps(heroBody, item); }

  // The run's overlap test. Deliberately not symmetric for rectangles that only touch: when A starts
  // at or before B on an axis, A must reach strictly past B's start; when B starts first, B reaching
  // A's start is enough. The level's sizes were tuned to exactly these edges.
  static bool overlaps(const BoundRect& a, const BoundRect& b);
  // Whether a point lies inside the rectangle, all four edges included.
  static bool contains(const BoundRect& rect, double x, double y);
  // The rectangle with its owner's origin added.
  static BoundRect placed(double originX, double originY, const BoundRect& rect);

 private:
  static bool spansOverlap(double startA, double endA, double startB, double endB);
};
