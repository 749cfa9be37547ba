/*
 * Keeps the shown texture in step with the pressed state: touches, removal from the stage and new
 * faces each choose the face again.
 */
#include "platform/display/Button.h"

namespace display {

Button::Button(TexturePtr upFace, TexturePtr downFace) { setFaces(std::move(upFace), std::move(downFace)); }

void Button::setFaces(TexturePtr upFace, TexturePtr downFace) {
  up = std::move(upFace);
  // The up face must be stored first, because it stands in for a missing down face; renderSelf
  // recognises that case by comparing the two.
  down = downFace ? std::move(downFace) : up;
  setTexture(pressed ? down : up);
}

void Button::setPressed(bool on) {
  pressed = on && enabled;
  setTexture(pressed ? down : up);
}

// Any phase other than BEGAN releases the button.
void Button::onTouchPhase(TouchPhase phase) { setPressed(phase == TouchPhase::BEGAN); }

void Button::notifyRemovedFromStage() {
  setPressed(false);
  Image::notifyRemovedFromStage();
}

void Button::renderSelf(RenderQueue& queue, const Transform& transform, float alphaValue) const {
  if (pressed && down == up && texture()) {
    // Dip around the centre so a single-face button still answers the touch.
    float w = static_cast<float>(texture()->width()) * transform.sx;
    float h = static_cast<float>(texture()->height()) * transform.sy;
    // A face 100 wide at scale 1 shrinks to 94 and shifts by 3.
    Transform dipped{transform.tx + w * (1 - PRESSED_SCALE) / 2, transform.ty + h * (1 - PRESSED_SCALE) / 2,
                     transform.sx * PRESSED_SCALE, transform.sy * PRESSED_SCALE};
    Image::renderSelf(queue, dipped, alphaValue);
    return;
  }
  Image::renderSelf(queue, transform, alphaValue);
}

}  // namespace display
