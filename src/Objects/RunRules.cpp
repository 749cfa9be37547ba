/*
 * These functions keep no state and work on the values passed in; fall alone writes to an
 * argument, the body it moves. The contact rules for crashes, strikes and items all rest on
 * overlaps, while landing tests a single point.
 */
#include "Objects/RunRules.h"

#include <algorithm>
#include <cmath>

void RunRules::fall(Body& body, float feetOffsetY, double groundLine, double deathLine, bool invincible, bool dead) {
  body.speedY = std::min(body.speedY + GRAVITY, MAX_Y_SPEED);
  body.spriteY = static_cast<float>(body.spriteY + body.speedY);
  const double feet = feetY(body.spriteY, feetOffsetY);
  if (feet <= groundLine) return;
  // A living hero who is not invincible passes the line here untouched.
  if (invincible || (dead && feet < deathLine)) body.spriteY = spriteYForFeet(groundLine, feetOffsetY);
}

// Rounds to the nearest whole step, halves upward: -7.6 gives -8, -7.5 gives -7, and -45 is first
// held to -30.
double RunRules::scrollStep(double speed) { return std::floor(std::max(speed, -MAX_X_SPEED) + 0.5); }

bool RunRules::lands(double speedY, double feetX, double feetY, const BoundRect& platform) {
  return speedY > 0 && contains(platform, feetX, feetY);
}

bool RunRules::crashes(const std::optional<BoundRect>& heroBody, unsigned invincible, const BoundRect& obstacle) {
  return heroBody && invincible == 0 && overlaps(*heroBody, obstacle);
}

bool RunRules::strikes(bool petWaiting, bool changesStage, const BoundRect& petBody, const BoundRect& obstacle) {
  return petWaiting && !changesStage && overlaps(petBody, obstacle);
}

bool RunRules::spansOverlap(double startA, double endA, double startB, double endB) {
  // 0 to 10 against 10 to 20 is false, yet swapped it is true, so argument order matters.
  if (startA <= startB) return endA > startB;
  return endB >= startA;
}

bool RunRules::overlaps(const BoundRect& a, const BoundRect& b) {
  return spansOverlap(a.left, a.right, b.left, b.right) && spansOverlap(a.top, a.bottom, b.top, b.bottom);
}

bool RunRules::contains(const BoundRect& rect, double x, double y) {
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

BoundRect RunRules::placed(double originX, double originY, const BoundRect& rect) {
  return {originX + rect.left, originY + rect.top, originX + rect.right, originY + rect.bottom};
}
