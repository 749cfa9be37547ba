#pragma once
#include "platform/display/Image.h"

class CharObject;

// The glow the hero runs inside during power mode. The hero's sprite blinks through power mode and the
// invincibility after it, so the glow is a sprite of its own, under the hero: fully lit while power
// mode lasts, shown on the frames the hero is hidden too, and fading out over the invincible frames
// that follow. A hero who is no longer alive has none.
class PowerAura : public display::Image {
 public:
  PowerAura();

  // Matches the glow to the hero as the frame leaves it.
  void follow(const CharObject& hero);

 private:
  void showAt(const CharObject& hero, float opacity);
  bool poweredLastFrame = false;
  // The invincible frames left when power mode ended, plus one; 0 while no fade is under way.
  unsigned fadeSpan = 0;
};
