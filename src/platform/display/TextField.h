#pragma once
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/display/Font.h"

namespace display {

enum class HAlign { LEFT, CENTER, RIGHT };
enum class VAlign { TOP, CENTER, BOTTOM };

// A box of text in a registered font. The text shrinks to fit the box rather than spill out of it.
class TextField : public DisplayObject {
 public:
  TextField(float width, float height, std::string text, std::string fontName, float fontSize,
            std::uint32_t color = 0xffffff);

  const std::string& text() const { return content; }
  void setText(std::string text);
  void setFontSize(float size);
  void setColor(std::uint32_t rgb);
  void setFontName(std::string fontName);
  void setSize(float width, float height);
  HAlign hAlign = HAlign::CENTER;
  VAlign vAlign = VAlign::CENTER;
  // Kept clear on the left and the right: aligned text stops short of the box's edges.
  float inset = 0;
  bool autoScale = true;
  bool wrap = false;

  Rect localBounds() const override { return {0, 0, boxWidth, boxHeight}; }
  DisplayObject* hitTest(Point inParent) override;

 protected:
  void renderSelf(RenderQueue& queue, const Transform& transform, float alpha) const override;

 private:
  void relayout() const;
  float boxWidth;
  float boxHeight;
  std::string content;
  std::string font;
  float size;
  std::uint32_t rgb;
  mutable bool dirty = true;
  mutable TextLayout cached;
};

}  // namespace display
