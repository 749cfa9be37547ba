/*
 * Keeps the frame index and the drawn texture in step; a null or empty vector shows nothing.
 */
#include "platform/display/FrameSprite.h"

namespace display {

FrameSprite::FrameSprite(TextureVectorPtr frames) { setFrames(std::move(frames)); }

void FrameSprite::setFrames(TextureVectorPtr frames) {
  textures = std::move(frames);
  frame = 0;
  setTexture(numFrames() > 0 ? (*textures)[0] : nullptr);
}

void FrameSprite::setFrame(std::size_t index) {
  // An index out of range leaves the current frame showing.
  if (index >= numFrames()) return;
  frame = index;
  setTexture((*textures)[index]);
}

}  // namespace display
