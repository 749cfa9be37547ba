#pragma once
#include "platform/display/Image.h"

namespace display {

// A frame-animated sprite over a texture vector. It never plays by itself: the game sets the frame.
class FrameSprite : public Image {
 public:
  explicit FrameSprite(TextureVectorPtr frames);

  std::size_t numFrames() const { return textures ? textures->size() : 0; }
  std::size_t currentFrame() const { return frame; }
  void setFrame(std::size_t index);
  void setFrames(TextureVectorPtr frames);
  const TextureVectorPtr& frames() const { return textures; }

 private:
  TextureVectorPtr textures;
  std::size_t frame = 0;
};

}  // namespace display
