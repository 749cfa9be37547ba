#pragma once
#include <memory>

#include "platform/display/Container.h"
#include "platform/display/FrameSprite.h"
#include "util/AniMap.h"

// The standing preview on a picker card: one face of the stand sheet, stepped every ninth frame while
// the preview is in the scene (out of it, it simply waits).
class CharStand : public display::Container {
 public:
  // Where the feet stand on a frame of the stand sheet.
  static constexpr float FEET_X = 70;
  static constexpr float FEET_Y = 144;
  static constexpr unsigned FRAME_SKIP = 8;

  CharStand();

  // Shows the hero's (typeChar true) or pet's face from its first frame; an unknown id changes nothing.
  void setChar(bool typeChar, unsigned id, bool locked = false);
  void animate();

  std::size_t currentFrame() const { return mc->currentFrame(); }
  const AniMap& getAniMap() const { return aniMap; }

 private:
  std::shared_ptr<display::FrameSprite> mc;
  AniMap aniMap{0, 0, 0};
  unsigned countTime = 0;
  unsigned frameSkip = FRAME_SKIP;
};
