#include "Module/CharStand.h"

#include <optional>

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"

namespace {

// The faces of the stand sheet: start, end, loop start, loop end (0: no loop); the first frame shown
// is the start frame.
std::optional<AniMap> faceOf(bool typeChar, unsigned id, bool locked) {
  if (!typeChar) {
    if (id != GameData::PET_SABER) return std::nullopt;
    return locked ? AniMap(id, 9, 9, 0, 0) : AniMap(id, 10, 10, 0, 0);
  }
  switch (id) {
    case GameData::CHAR_QUIB: return locked ? AniMap(id, 0, 0, 0, 0) : AniMap(id, 1, 2, 1, 2);
    case GameData::CHAR_GIMLI: return locked ? AniMap(id, 3, 3, 3, 3) : AniMap(id, 4, 5, 4, 5);
    case GameData::CHAR_ROBO: return locked ? AniMap(id, 6, 6, 6, 6) : AniMap(id, 7, 8, 7, 8);
    case GameData::CHAR_VELMA: return locked ? AniMap(id, 11, 11, 0, 0) : AniMap(id, 12, 13, 12, 13);
    default: return std::nullopt;
  }
}

}  // namespace

CharStand::CharStand()
    : mc(std::make_shared<display::FrameSprite>(AssetsManager::getInstance().getTextureVector(AssetsManager::SPRITE_STAND_VET))) {
  mc->x = -FEET_X;
  mc->y = -FEET_Y;
  mc->touchable = false;
  addChild(mc);
  addEnterFrame([this] { animate(); });
}

void CharStand::setChar(bool typeChar, unsigned id, bool locked) {
  std::optional<AniMap> face = faceOf(typeChar, id, locked);
  if (!face) return;
  aniMap = *face;
  mc->setFrame(aniMap.getStartFrame());
  countTime = 0;
}

void CharStand::animate() {
  if (++countTime <= frameSkip) return;
  countTime = 0;
  const std::size_t frame = mc->currentFrame();
  std::size_t next = frame;
  if (aniMap.getLoopEnd() > 0) {
    next = frame == aniMap.getLoopEnd() ? aniMap.getLoopStart() : frame + 1;
  } else if (frame < aniMap.getEndFrame()) {
    next = frame + 1;
  }
  // setFrame refuses a frame past the end of the sheet, so no step leaves it.
  mc->setFrame(next);
}
