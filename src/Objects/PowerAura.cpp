/*
 * Once per call, follow decides from the hero's counts and from what the previous call saw whether
 * the glow is hidden, fully lit or fading, and showAt places it over the hero's sprite.
 */
#include "Objects/PowerAura.h"

#include "Manager/AssetsManager.h"
#include "Objects/CharObject.h"

namespace {
display::TexturePtr auraTexture() {
  auto frames = AssetsManager::getInstance().getTextureVector(AssetsManager::RUN_EFFECTS_VET);
  return frames && frames->size() > AssetsManager::FX_POWER_AURA ? (*frames)[AssetsManager::FX_POWER_AURA] : nullptr;
}
}  // namespace

PowerAura::PowerAura() : display::Image(auraTexture()) {
  name = "powerAura";
  touchable = false;
  visible = false;
}

void PowerAura::follow(const CharObject& hero) {
  if (!hero.alive) {
    poweredLastFrame = false;
    fadeSpan = 0;
    visible = false;
    return;
  }
  if (hero.quibPowaCount > 0) {
    poweredLastFrame = true;
    fadeSpan = 0;
    showAt(hero, 1);
    return;
  }
  if (poweredLastFrame) {
    poweredLastFrame = false;
    // Fixed on the first call without power, then used as the divisor: with 59 invincible frames
    // left the span is 60, so the fade starts at 59/60, already below full.
    fadeSpan = hero.invicibleCount + 1;
  }
  if (fadeSpan > 0 && hero.invicibleCount > 0) {
    showAt(hero, static_cast<float>(hero.invicibleCount) / static_cast<float>(fadeSpan));
    return;
  }
  fadeSpan = 0;
  visible = false;
}

void PowerAura::showAt(const CharObject& hero, float opacity) {
  const auto& sprite = *hero.getMC();
  // Centred on the hero's frame, which every animation fills alike.
  const display::Rect frame = sprite.localBounds();
  // A frame 100 wide at scale 1 under a glow 160 wide puts the glow 30 to the left of the sprite.
  x = sprite.x + (frame.width * sprite.scaleX - width()) / 2;
  y = sprite.y + (frame.height * sprite.scaleY - height()) / 2;
  alpha = opacity;
  visible = true;
}
