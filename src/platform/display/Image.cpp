/*
 * Measures an image by its texture's design size and queues it as a single quad. Layout and hit
 * testing use the full design rectangle, while drawing covers only the content part.
 */
#include "platform/display/Image.h"

#include "platform/display/RenderQueue.h"

namespace display {

Rect Image::localBounds() const {
  if (!tex) return {};
  return {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
}

void Image::renderSelf(RenderQueue& queue, const Transform& transform, float alphaValue) const {
  if (!tex || tex->width() == 0 || tex->height() == 0 || tex->pixelWidth() == 0 || tex->pixelHeight() == 0) return;
  // The pixels cover only the texture's content, wherever it lies in the design rectangle.
  const Rect content = tex->content();
  DrawCommand command;
  // The command borrows the texture, which must outlive the queue's use of it.
  command.texture = tex.get();
  command.source = {0, 0, static_cast<float>(tex->pixelWidth()), static_cast<float>(tex->pixelHeight())};
  // Content at x 10 under scale 2 and tx 100 starts at 120.
  command.destination = {transform.tx + content.x * transform.sx, transform.ty + content.y * transform.sy,
                         content.width * transform.sx, content.height * transform.sy};
  command.alpha = alphaValue;
  command.tint = color;
  queue.push(command);
}

}  // namespace display
