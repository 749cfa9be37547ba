/*
 * Declares a display object that shares ownership of one texture and takes its bounds from it.
 */
#pragma once
#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"

namespace display {

// One texture drawn at its size, optionally tinted.
class Image : public DisplayObject {
 public:
  explicit Image(TexturePtr texture = nullptr) : tex(std::move(texture)) {}

  const TexturePtr& texture() const { return tex; }
  // A null texture is allowed: the image then has empty bounds and draws nothing.
  void setTexture(TexturePtr texture) { tex = std::move(texture); }
  std::uint32_t color = 0xffffffff;

  Rect localBounds() const override;

 protected:
  void renderSelf(RenderQueue& queue, const Transform& transform, float alpha) const override;

 private:
  TexturePtr tex;
};

}  // namespace display
