/*
 * Counts a light's frames down from start(); the first step leaves 7 of 8, so alpha becomes 0.875.
 */
#include "Module/HudFlash.h"

HudFlash::HudFlash(display::TexturePtr light) : display::Image(std::move(light)) {
  touchable = false;
  visible = false;
}

void HudFlash::start() {
  left = FRAMES;
  alpha = 1;
  visible = true;
}

void HudFlash::step() {
  if (left == 0) return;
  --left;
  alpha = static_cast<float>(left) / static_cast<float>(FRAMES);
  visible = left > 0;
}
