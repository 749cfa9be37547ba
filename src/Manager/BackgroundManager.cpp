#include "Manager/BackgroundManager.h"

#include <cmath>

#include "Manager/AssetsManager.h"

namespace {

display::TexturePtr textureAt(const display::TextureVectorPtr& textures, std::size_t index) {
  return textures && index < textures->size() ? (*textures)[index] : nullptr;
}

}  // namespace

BackgroundManager::BackgroundManager() : am(AssetsManager::getInstance()) {}

void BackgroundManager::initBG(unsigned id) {
  removeChildren();
  bgLayer1.reset();
  bgLayer2.reset();

  unsigned sheet = 0;
  float nearY = 0;
  if (id == BG_OFFICE) {
    sheet = AssetsManager::STAGE_OFFICE;
    nearY = OFFICE_NEAR_Y;
  } else if (id == BG_FLOREST) {
    sheet = AssetsManager::STAGE_HOBBIT_VET;
    nearY = FLOREST_NEAR_Y;
  } else {
    return;
  }

  // Texture 0 of a stage sheet is its far view, texture 1 the near one.
  const display::TextureVectorPtr textures = am.getTextureVector(sheet);
  bgLayer1 = std::make_shared<BgLayer>(textureAt(textures, 0));
  bgLayer2 = std::make_shared<BgLayer>(textureAt(textures, 1), textureAt(textures, 1));
  bgLayer2->y = nearY;
  bgLayer2->setParallax(NEAR_PARALLAX);
  addChild(bgLayer1);
  addChild(bgLayer2);
}

void BackgroundManager::updateBackGround(double step) {
  if (!bgLayer2) return;
  // Rounded up so that the usual steps of -10 to -19 move it by exactly one unit, and slower ones not at all.
  bgLayer2->x = static_cast<float>(bgLayer2->x + std::ceil(step * bgLayer2->getParalax()));
  if (bgLayer2->x < -bgLayer2->width() / 2) bgLayer2->x = 0;
}
