#include "Objects/CharObject.h"

#include <array>
#include <cmath>

#include "GameData/GameData.h"
#include "GameMain/StateSink.h"
#include "Manager/AssetsManager.h"
#include "Manager/SoundManager.h"
#include "Objects/RunRules.h"

namespace {

struct HeroSetup {
  unsigned sheet;
  std::array<unsigned, 4> sounds;  // by sound slot: jump, slide, crashed, death
};

using S = SoundManager;
// By hero identifier. Velma has no voice of her own and borrows Quib's.
constexpr std::array<HeroSetup, GameData::CHAR_COUNT> HERO_SETUPS{{
    {AssetsManager::SPRITE_QUIB_VET, {S::SOUND_QUIB_JUMP, S::SOUND_QUIB_SLIDE, S::SOUND_QUIB_CRASHED, S::SOUND_QUIB_DEATH}},
    {AssetsManager::SPRITE_VELMA_VET, {S::SOUND_QUIB_JUMP, S::SOUND_QUIB_SLIDE, S::SOUND_QUIB_CRASHED, S::SOUND_QUIB_DEATH}},
    {AssetsManager::SPRITE_ROBO_VET,
     {S::COUND_MARVIN_JUMP, S::COUND_MARVIN_SLIDE, S::COUND_MARVIN_CRASHED, S::COUND_MARVIN_DEATH}},
    {AssetsManager::SPRITE_GIMLI_VET,
     {S::SOUND_GIMLI_JUMP, S::SOUND_GIMLI_SLIDE, S::SOUND_GIMLI_CRASHED, S::SOUND_GIMLI_DEATH}},
}};

// By action; the dead hero has none.
constexpr std::array<std::optional<BoundRect>, 5> BOUND_RECTS{{
    BoundRect{35, 20, 100, 128},  // standing
    BoundRect{35, 20, 85, 128},   // running
    BoundRect{35, 20, 100, 110},  // jumping: the legs are tucked up
    BoundRect{15, 70, 110, 128},  // sliding: lower and longer
    std::nullopt,                 // dead
}};

}  // namespace

CharObject::CharObject() : CharObject(GameData::getInstance()) {}

CharObject::CharObject(const GameData& gd) {
  // Any other value is outside what the picker can select; such a hero runs as Quib.
  const unsigned hero = gd.charSelected < HERO_SETUPS.size() ? gd.charSelected : GameData::CHAR_QUIB;
  const HeroSetup& setup = HERO_SETUPS[hero];

  mc = std::make_shared<display::FrameSprite>(AssetsManager::getInstance().getTextureVector(setup.sheet));
  // All four sheets share this frame layout.
  aniMap = {
      AniMap(1, 1, 1),          // ANI_STAND
      AniMap(2, 0, 7, 0, 7),    // ANI_RUN
      AniMap(3, 8, 13, 10, 13), // ANI_JUMP: take-off once, then the airborne loop
      AniMap(4, 14, 23),        // ANI_DOUBLE_JUMP
      AniMap(5, 24, 31, 27, 31),// ANI_SLICE: going down once, then the slide loop
      AniMap(6, 32, 38),        // ANI_DEAD
  };
  soundMap.assign(setup.sounds.begin(), setup.sounds.end());

  if (hero < gd.charsData.size()) {
    const CharData& data = gd.charsData[hero];
    // Computed in doubles and cut, not rounded: Robo at level 3 comes out at 1349, not 1350.
    maxHP = static_cast<unsigned>(std::floor(static_cast<double>(BASE_HP) * data.getHPMod()));
    speedXMulti = data.getSpeedMod();
    jumpPower = BASE_JUMP_POWER * data.getJumpMod();
  }
}

void CharObject::setAnimation(unsigned animation, unsigned offset) {
  if (currentAction == ACTION_DEAD || animation >= aniMap.size()) return;
  currentAni = animation;
  mc->setFrame(aniMap[animation].getStartFrame() + offset);
}

void CharObject::updateAnimation() {
  if (currentAni >= aniMap.size()) return;
  std::size_t frame = mc->currentFrame();
  if (frame + 1 < mc->numFrames()) ++frame;
  const AniMap& ani = aniMap[currentAni];
  if (ani.getLoopEnd() > 0) {
    // The loop's last frame is shown before the loop starts over.
    if (frame > ani.getLoopEnd()) frame = ani.getLoopStart();
  } else if (frame > ani.getEndFrame()) {
    frame = ani.getEndFrame();
  }
  mc->setFrame(frame);
}

std::optional<BoundRect> CharObject::getBoundRect() const {
  return currentAction < BOUND_RECTS.size() ? BOUND_RECTS[currentAction] : std::nullopt;
}

display::Point CharObject::getFeetPoint() const { return {mc->x + groundPoint.x, mc->y + groundPoint.y}; }

void CharObject::setFeetX(double x) { mc->x = static_cast<float>(x - groundPoint.x); }

void CharObject::incX(double dx) { mc->x = static_cast<float>(mc->x + dx); }

void CharObject::setFeetY(double y) { mc->y = static_cast<float>(y - groundPoint.y); }

void CharObject::incY(double dy) { mc->y = static_cast<float>(mc->y + dy); }

void CharObject::playSound(unsigned slot) const {
  if (slot < soundMap.size()) SoundManager::getInstance().playSound(soundMap[slot]);
}

double CharObject::getSpeedMulti() const { return RunRules::speedMulti(speedXMulti, quibPowaCount > 0); }

void CharObject::trace(StateSink& hero) const {
  hero.put("currentAction", currentAction);
  hero.put("currentAni", currentAni);
  hero.put("frame", mc->currentFrame());
  hero.put("x", mc->x);
  hero.put("y", mc->y);
  hero.put("feetY", getFeetPoint().y);
  hero.put("currentSpeedY", currentSpeedY);
  hero.put("onGround", onGround);
  hero.put("currentHP", currentHP);
  hero.put("maxHP", maxHP);
  hero.put("invicibleCount", invicibleCount);
  hero.put("quibPowaCount", quibPowaCount);
  hero.put("currentQuibs", currentQuibs);
  hero.put("doubleJumpAvalible", doubleJumpAvalible);
  hero.put("alive", alive);
  hero.put("visible", mc->visible);
}
