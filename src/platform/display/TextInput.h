#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/DisplayObject.h"
#include "platform/display/Font.h"
#include "platform/display/Texture.h"

namespace display {

// A single-line text-entry field of the overlay layer. It lies above the whole scene, so it follows
// an anchor object of the scene: it is drawn and touched at the anchor's place and scale, and hidden
// while the anchor is not shown. A touch focuses it; the focused field of a layer takes the typed text
// (see TextEntry). Its content is never written anywhere by the field itself.
class TextInput : public DisplayObject {
 public:
  static constexpr float CARET_WIDTH = 1.5f;
  static constexpr unsigned CARET_BLINK_FRAMES = 15;
  static constexpr float TEXT_INSET = 2;
  // A password shows a dot per character, sized by the font size.
  static constexpr float MASK_DOT = 0.55f;
  static constexpr float MASK_ADVANCE = 0.8f;
  static constexpr int MASK_DOT_PIXELS = 24;

  enum class Edit { BACKSPACE, DELETE, LEFT, RIGHT, HOME, END };

  TextInput(float width, float height, std::string fontName, float fontSize, std::uint32_t rgb = 0x000000);

  // UTF-8. Control characters and invalid bytes never enter; the length limit holds.
  const std::string& text() const { return utf8; }
  void setText(std::string_view text);
  // The most characters (code points) the field holds; 0 for no limit.
  void setMaxLength(std::size_t characters);
  std::size_t maxLength() const { return limit; }
  // Shows a dot per character instead of the text.
  bool password = false;
  // What the field asks for, so a platform's own text control can offer the right keyboard and the
  // saved values that fit (an e-mail address, a nickname).
  enum class Purpose { TEXT, EMAIL, NICKNAME };
  Purpose purpose = Purpose::TEXT;
  // Set while the platform shows the field with a control of its own (a page's input element) over
  // the canvas: the scene then draws nothing of it.
  bool shownByPlatform = false;
  // Where the field is drawn now, in stage pixels, and its text size there; nothing while not shown.
  std::optional<Rect> shownBox() const;
  float fontSize() const { return size; }

  void follow(const std::shared_ptr<DisplayObject>& anchor);

  bool isFocused() const { return focused; }
  // Takes the focus from the other fields of the same layer. A field that is not shown cannot take it.
  void focus();
  void blur();

  // Typed or pasted text at the caret, filtered and cut to the room left.
  void insert(std::string_view typed);
  void edit(Edit key);
  // The caret, in characters from the start.
  std::size_t caretIndex() const { return caret; }
  std::size_t length() const { return characters.size(); }

  Rect localBounds() const override { return {0, 0, boxWidth, boxHeight}; }
  DisplayObject* hitTest(Point inParent) override;
  void render(RenderQueue& queue, const Transform& parentTransform, float parentAlpha) const override;
  void notifyRemovedFromStage() override;

  // Places the field over its anchor; runs every frame by itself, and before a touch is tested.
  void followAnchor();

 protected:
  void renderSelf(RenderQueue& queue, const Transform& transform, float alpha) const override;

 private:
  bool anchorShown() const;
  void changed();
  std::string textUpTo(std::size_t upTo) const;
  void layOut(Font& face) const;
  void renderText(RenderQueue& queue, const Transform& transform, float alpha, float left, float top) const;
  void renderMask(RenderQueue& queue, const Transform& transform, float alpha, float left) const;

  float boxWidth;
  float boxHeight;
  std::string font;
  float size;
  std::uint32_t colour;
  std::size_t limit = 0;
  std::u32string characters;
  std::string utf8;
  std::size_t caret = 0;
  bool focused = false;
  unsigned blinkCount = 0;
  std::weak_ptr<DisplayObject> anchorObject;
  std::shared_ptr<Texture> caretTexture;
  std::shared_ptr<Texture> dotTexture;

  mutable bool layoutDirty = true;
  mutable TextLayout textLayout;
  mutable float caretX = 0;
  mutable float scroll = 0;
};

}  // namespace display
