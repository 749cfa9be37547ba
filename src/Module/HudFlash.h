#pragma once
#include "platform/display/Image.h"

// A light laid over part of the heads-up display for a few frames, fading as it goes: the health bar
// flashes red when a crash takes health, so the loss is seen and not only the hero's blink.
class HudFlash : public display::Image {
 public:
  static constexpr unsigned FRAMES = 8;

  explicit HudFlash(display::TexturePtr light);

  // From full again, also while a flash is still fading.
  void start();
  // One frame of the fade.
  void step();
  unsigned framesLeft() const { return left; }

 private:
  unsigned left = 0;
};
