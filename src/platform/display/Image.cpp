#include "platform/display/Image.h"

#include "platform/display/RenderQueue.h"

namespace display {

Rect Image::localBounds() const {
  if (!tex) return {};
  return {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
}

void Image::renderSelf(RenderQueue& queue, const Transform& transform, float alphaValue) const {
  if (!tex || tex->width() == 0 || tex->height() == 0) return;
  float w = static_cast<float>(tex->width());
  float h = static_cast<float>(tex->height());
  DrawCommand command;
  command.texture = tex.get();
  command.source = {0, 0, w, h};
  command.destination = {transform.tx, transform.ty, w * transform.sx, h * transform.sy};
  command.alpha = alphaValue;
  command.tint = color;
  queue.push(command);
}

}  // namespace display
