/*
 * Edits a line of text held as code points, with a UTF-8 copy for readers and a caret counted in
 * code points. Typed text is decoded, filtered and cut in insert(); changes to the content or
 * caret pass through changed(), which rebuilds the copy and marks the layout dirty. The next draw
 * then measures the caret and adjusts the horizontal scroll in layOut() before the text or mask is
 * drawn. Position and visibility come from the anchor, which is looked up again for frames,
 * touches and drawing because it may have moved or gone.
 */
#include "platform/display/TextInput.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Container.h"
#include "platform/display/RenderQueue.h"

namespace display {

namespace {

// Code points that are never part of a one-line entry: C0 and C1 controls and DEL.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// Decodes well-formed UTF-8; bytes that start no valid sequence are skipped.
std::u32string decode(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t code = 0;
    // The lowest code point that needs this sequence length. It rejects overlong forms such as C0
    // 80, which would decode to 0.
    char32_t smallest = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xe0) == 0xc0) {
      extra = 1, code = lead & 0x1f, smallest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
      extra = 2, code = lead & 0x0f, smallest = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
      extra = 3, code = lead & 0x07, smallest = 0x10000;
    } else {
      ++i;
      continue;
    }
    bool wellFormed = i + extra < text.size();
    for (std::size_t k = 1; wellFormed && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) wellFormed = false;
      code = (code << 6) | (next & 0x3f);
    }
    if (!wellFormed || code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
      // Only the lead byte is skipped, so a good character after a broken sequence survives: E2 41
      // still yields 'A'.
      ++i;
      continue;
    }
    out.push_back(code);
    i += extra + 1;
  }
  return out;
}

// The reverse of decode: U+00E9 becomes C3 A9. The code points come from decode, so they are
// already in range and no surrogates occur.
void encodeTo(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

// One invisible or fully transparent ancestor hides the object. Null counts as not shown, so
// callers can pass the result of a weak pointer's lock() directly.
bool shownOnStage(const DisplayObject* object) {
  if (!object || !object->isOnStage()) return false;
  for (const DisplayObject* node = object; node; node = node->parent()) {
    if (!node->visible || node->alpha <= 0) return false;
  }
  return true;
}

// A white disc with a soft edge, tinted when drawn.
std::shared_ptr<Texture> makeDot() {
  constexpr int side = TextInput::MASK_DOT_PIXELS;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
  const float radius = side / 2.0f;
  for (int row = 0; row < side; ++row) {
    for (int col = 0; col < side; ++col) {
      const float dx = static_cast<float>(col) + 0.5f - radius;
      const float dy = static_cast<float>(row) + 0.5f - radius;
      // Distance is measured from the pixel's centre. With a radius of 12, coverage is full up to
      // 11.5, half at 12 and zero from 12.5 on. It goes into the alpha byte over white, which
      // leaves the colour to the tint.
      const float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      pixels[static_cast<std::size_t>(row * side + col)] =
          (static_cast<std::uint32_t>(coverage * 255.0f + 0.5f) << 24) | 0xffffffu;
    }
  }
  return std::make_shared<Texture>(side, side, std::move(pixels));
}

}  // namespace

TextInput::TextInput(float width, float height, std::string fontName, float fontSize, std::uint32_t rgb)
    : boxWidth(width), boxHeight(height), font(std::move(fontName)), size(fontSize), colour(rgb & 0xffffff),
      caretTexture(std::make_shared<Texture>(1, 1, std::vector<std::uint32_t>{0xffffffffu})),
      dotTexture(makeDot()) {
  addEnterFrame([this] {
    followAnchor();
    ++blinkCount;
  });
  addTouch([this](const TouchEvent& event) {
    if (event.phase == TouchPhase::BEGAN) focus();
  });
}

void TextInput::setText(std::string_view text) {
  characters.clear();
  caret = 0;
  insert(text);
}

// Text over the limit loses its end, and a caret beyond the cut moves back to the new end. A limit
// of 0 cuts nothing.
void TextInput::setMaxLength(std::size_t maxCharacters) {
  limit = maxCharacters;
  if (limit > 0 && characters.size() > limit) {
    characters.resize(limit);
    caret = std::min(caret, limit);
    changed();
  }
}

void TextInput::follow(const std::shared_ptr<DisplayObject>& anchor) {
  anchorObject = anchor;
  followAnchor();
}

bool TextInput::anchorShown() const { return shownOnStage(anchorObject.lock().get()); }

void TextInput::followAnchor() {
  auto anchor = anchorObject.lock();
  visible = shownOnStage(anchor.get());
  if (!visible) {
    // A field whose anchor disappears must not go on receiving typed text.
    if (focused) blur();
    return;
  }
  Transform placed = anchor->globalTransform();
  Transform layer = parent() ? parent()->globalTransform() : Transform{};
  // The anchor's global place is converted into the parent layer's units. With the layer at 10 and
  // scale 2, an anchor at 110 and scale 3 gives x = 50 and scaleX = 1.5.
  x = (placed.tx - layer.tx) / layer.sx;
  y = (placed.ty - layer.ty) / layer.sy;
  scaleX = placed.sx / layer.sx;
  scaleY = placed.sy / layer.sy;
}

void TextInput::focus() {
  // Visibility is brought up to date first, because the check below relies on it and the anchor
  // may have changed since the last frame.
  followAnchor();
  if (!isOnStage() || !visible) return;
  if (Container* layer = parent()) {
    for (const auto& sibling : layer->getChildren()) {
      if (auto* other = dynamic_cast<TextInput*>(sibling.get()); other && other != this) other->blur();
    }
  }
  // The caret jumps to the end only when focus is gained; touching a field that already has it
  // leaves the caret in place.
  if (!focused) caret = characters.size();
  focused = true;
  blinkCount = 0;
  layoutDirty = true;
}

void TextInput::blur() {
  if (!focused) return;
  focused = false;
  layoutDirty = true;
}

void TextInput::insert(std::string_view typed) {
  std::u32string incoming = decode(typed);
  std::erase_if(incoming, isControl);
  if (limit > 0) {
    // With a limit of 10 and 8 characters held, "abcd" is cut to "ab". The comparison keeps the
    // unsigned subtraction from wrapping.
    std::size_t room = characters.size() < limit ? limit - characters.size() : 0;
    if (incoming.size() > room) incoming.resize(room);
  }
  if (incoming.empty()) return;
  characters.insert(caret, incoming);
  caret += incoming.size();
  changed();
}

// Deleting with nothing on that side returns early and changes nothing. Caret moves also end in
// changed(), since the caret's position and the scroll are computed with the layout.
void TextInput::edit(Edit key) {
  switch (key) {
    case Edit::BACKSPACE:
      if (caret == 0) return;
      characters.erase(--caret, 1);
      break;
    case Edit::DELETE:
      if (caret >= characters.size()) return;
      characters.erase(caret, 1);
      break;
    case Edit::LEFT:
      if (caret > 0) --caret;
      break;
    case Edit::RIGHT:
      if (caret < characters.size()) ++caret;
      break;
    case Edit::HOME:
      caret = 0;
      break;
    case Edit::END:
      caret = characters.size();
      break;
  }
  changed();
}

// Must run after any change to characters or caret, or text() and the drawing fall behind.
// Resetting the blink count makes the caret visible at once after a key.
void TextInput::changed() {
  utf8.clear();
  for (char32_t c : characters) encodeTo(utf8, c);
  blinkCount = 0;
  layoutDirty = true;
}

// The text left of the caret, which layOut measures to find where the caret stands.
std::string TextInput::textUpTo(std::size_t upTo) const {
  std::string shown;
  upTo = std::min(upTo, characters.size());
  for (std::size_t i = 0; i < upTo; ++i) encodeTo(shown, characters[i]);
  return shown;
}

DisplayObject* TextInput::hitTest(Point inParent) {
  // The base test uses the field's own position, which must match the anchor's present place
  // first.
  followAnchor();
  return DisplayObject::hitTest(inParent);
}

void TextInput::notifyRemovedFromStage() {
  // Focus ends with leaving the stage, so a field that is put back starts unfocused.
  blur();
  DisplayObject::notifyRemovedFromStage();
}

std::optional<Rect> TextInput::shownBox() const {
  auto anchor = anchorObject.lock();
  if (!isOnStage() || !visible || !shownOnStage(anchor.get())) return std::nullopt;
  // Taken from the anchor rather than from x and y, so it is right even if the anchor moved since
  // the last follow. A box 200 wide at scale 1.5 gives 300.
  const Transform placed = anchor->globalTransform();
  return Rect{placed.tx, placed.ty, boxWidth * placed.sx, boxHeight * placed.sy};
}

void TextInput::render(RenderQueue& queue, const Transform&, float parentAlpha) const {
  // Drawn where the anchor is in this very frame, even if it moved after the last follow.
  auto anchor = anchorObject.lock();
  if (shownByPlatform || !visible || !shownOnStage(anchor.get())) return;
  // The anchor's global transform already contains its whole chain of parents, so the overlay's
  // transform is not applied. Opacity comes from the overlay and the field; the anchor's alpha
  // only decides whether the field shows.
  renderSelf(queue, anchor->globalTransform(), parentAlpha * alpha);
}

void TextInput::layOut(Font& face) const {
  layoutDirty = false;
  textLayout = {};
  if (password) {
    // Dots have a fixed pitch, so a masked field needs no glyph layout; its layout has a width but
    // no quads and no height.
    caretX = static_cast<float>(caret) * size * MASK_ADVANCE;
    textLayout.width = static_cast<float>(characters.size()) * size * MASK_ADVANCE;
  } else {
    textLayout = face.layout(utf8, size, 0xff000000u | colour, 0);
    caretX = caret >= characters.size() ? textLayout.width : face.layout(textUpTo(caret), size, 0xff000000u, 0).width;
  }
  // Keep the caret inside the box, and no empty room at the right while text lies left of the box.
  const float room = std::max(0.0f, boxWidth - 2 * TEXT_INSET);
  // In a box 100 wide, room is 96, so a caret at 130 scrolls the text by 34. If deleting then
  // leaves text and caret at 110, the clamp below lowers the scroll to 14.
  if (caretX - scroll > room) scroll = caretX - room;
  if (caretX < scroll) scroll = caretX;
  scroll = std::clamp(scroll, 0.0f, std::max(0.0f, textLayout.width - room));
  // Repeated because the clamp can push the caret out again when the text before it measures wider
  // than the whole line.
  if (caretX - scroll > room) scroll = caretX - room;
}

void TextInput::renderText(RenderQueue& queue, const Transform& transform, float alphaValue, float left,
                           float top) const {
  const float clipLeft = TEXT_INSET;
  const float clipRight = boxWidth - TEXT_INSET;
  for (DrawCommand quad : textLayout.quads) {
    const float dx = left + quad.destination.x;
    const float dw = quad.destination.width;
    const float from = std::max(dx, clipLeft);
    const float to = std::min(dx + dw, clipRight);
    // Quads wholly outside the box are dropped, and zero widths must go before the division below.
    if (to <= from || dw <= 0) continue;
    const float perUnit = quad.source.width / dw;
    // The texture area is trimmed in proportion to the visible part, so a cut glyph is not
    // squeezed. A quad from -3 to 7 with a 20 pixel source, clipped at 2, skips 10 source pixels
    // and keeps 10.
    quad.source.x += (from - dx) * perUnit;
    quad.source.width = (to - from) * perUnit;
    Point at = transform.apply({from, top + quad.destination.y});
    quad.destination = {at.x, at.y, (to - from) * transform.sx, quad.destination.height * transform.sy};
    quad.alpha *= alphaValue;
    queue.push(quad);
  }
}

void TextInput::renderMask(RenderQueue& queue, const Transform& transform, float alphaValue, float left) const {
  const float advance = size * MASK_ADVANCE;
  const float dot = size * MASK_DOT;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    // Each dot is centred in its step: at font size 20 the step is 16 and the dot 11, leaving 2.5
    // on either side.
    const float dotLeft = left + static_cast<float>(i) * advance + (advance - dot) / 2;
    // Only whole dots are drawn; a dot cut by the box edge waits until it scrolls in.
    if (dotLeft < TEXT_INSET || dotLeft + dot > boxWidth - TEXT_INSET) continue;
    DrawCommand quad;
    quad.texture = dotTexture.get();
    quad.source = {0, 0, static_cast<float>(MASK_DOT_PIXELS), static_cast<float>(MASK_DOT_PIXELS)};
    Point at = transform.apply({dotLeft, (boxHeight - dot) / 2});
    quad.destination = {at.x, at.y, dot * transform.sx, dot * transform.sy};
    quad.tint = 0xff000000u | colour;
    quad.alpha = alphaValue;
    queue.push(quad);
  }
}

void TextInput::renderSelf(RenderQueue& queue, const Transform& transform, float alphaValue) const {
  Font* face = FontRegistry::get().find(font);
  // Without the font nothing is drawn, neither the mask nor the caret.
  if (!face) return;
  if (layoutDirty) layOut(*face);
  // Masked text has no layout height, so a height derived from the font size gives the caret its
  // length and place.
  const float lineHeight = textLayout.height > 0 ? textLayout.height : size * 1.2f;
  const float top = (boxHeight - lineHeight) / 2;
  const float left = TEXT_INSET - scroll;
  if (password) {
    renderMask(queue, transform, alphaValue, left);
  } else {
    renderText(queue, transform, alphaValue, left, top);
  }
  // The caret shows for counts 0 to 14, hides for 15 to 29, and so on.
  const bool caretOn = focused && (blinkCount / CARET_BLINK_FRAMES) % 2 == 0;
  if (!caretOn) return;
  DrawCommand bar;
  bar.texture = caretTexture.get();
  bar.source = {0, 0, 1, 1};
  // Clamped to the same edges as the text, so the caret's left edge stays within them.
  const float caretLeft = std::clamp(left + caretX, TEXT_INSET, boxWidth - TEXT_INSET);
  Point at = transform.apply({caretLeft, top});
  bar.destination = {at.x, at.y, CARET_WIDTH * transform.sx, lineHeight * transform.sy};
  bar.tint = 0xff000000u | colour;
  bar.alpha = alphaValue;
  queue.push(bar);
}

}  // namespace display
