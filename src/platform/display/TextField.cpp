/*
 * Draws a text box from a cached glyph layout. The setters only mark the cache dirty when
 * something it depends on changes, and the next renderSelf rebuilds it once through relayout,
 * however many setters ran in between. Alignment, inset and autoScale are applied to the finished
 * layout at each draw.
 */
#include "platform/display/TextField.h"

#include <algorithm>

namespace display {

TextField::TextField(float width, float height, std::string text, std::string fontName, float fontSize,
                     std::uint32_t color)
    : boxWidth(width), boxHeight(height), content(std::move(text)), font(std::move(fontName)), size(fontSize),
      rgb(color) {
  touchable = false;  // labels let touches through to what lies beneath
}

void TextField::setText(std::string text) {
  if (text == content) return;
  content = std::move(text);
  dirty = true;
}

void TextField::setFontSize(float fontSize) {
  size = fontSize;
  dirty = true;
}

void TextField::setColor(std::uint32_t color) {
  rgb = color;
  dirty = true;
}

void TextField::setFontName(std::string fontName) {
  font = std::move(fontName);
  dirty = true;
}

// The width can be the wrapping limit in relayout, so a new box needs a new layout.
void TextField::setSize(float width, float height) {
  boxWidth = width;
  boxHeight = height;
  dirty = true;
}

DisplayObject* TextField::hitTest(Point inParent) {
  return touchable ? DisplayObject::hitTest(inParent) : nullptr;
}

void TextField::relayout() const {
  dirty = false;
  cached = {};
  Font* face = FontRegistry::get().find(font);
  // With an unknown font or no text the cache stays empty, and renderSelf then draws nothing.
  if (!face || content.empty()) return;
  cached = face->layout(content, size, 0xff000000u | rgb, wrap ? boxWidth : 0);
}

void TextField::renderSelf(RenderQueue& queue, const Transform& transform, float alphaValue) const {
  if (dirty) relayout();
  if (cached.quads.empty()) return;
  const float room = std::max(0.0f, boxWidth - 2 * inset);
  float fit = 1;
  if (autoScale && cached.width > 0 && cached.height > 0) {
    // In a 100 by 30 box with inset 5, room is 90; text of 120 by 20 gets min(1, 0.75, 1.5) =
    // 0.75. Short text is never enlarged, because of the 1.
    fit = std::min({1.0f, room / cached.width, boxHeight / cached.height});
  }
  float w = cached.width * fit;
  float h = cached.height * fit;
  float ox = inset + (hAlign == HAlign::LEFT ? 0 : hAlign == HAlign::CENTER ? (room - w) / 2 : room - w);
  float oy = vAlign == VAlign::TOP ? 0 : vAlign == VAlign::CENTER ? (boxHeight - h) / 2 : boxHeight - h;
  Transform text = transform.then({ox, oy, fit, fit});
  // Each quad is copied, so the cached layout keeps its own units and can be placed again next
  // frame.
  for (DrawCommand quad : cached.quads) {
    Point a = text.apply({quad.destination.x, quad.destination.y});
    quad.destination = {a.x, a.y, quad.destination.width * text.sx, quad.destination.height * text.sy};
    quad.alpha *= alphaValue;
    queue.push(quad);
  }
}

}  // namespace display
