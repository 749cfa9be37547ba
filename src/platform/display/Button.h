#pragma once
#include "platform/display/Image.h"

namespace display {

// A touchable image with an up face and a pressed face, shown while a touch that began on it is held.
// When both faces are the same picture the button dips slightly instead.
class Button : public Image {
 public:
  static constexpr float PRESSED_SCALE = 0.94f;

  Button(TexturePtr upFace, TexturePtr downFace = nullptr);

  void setFaces(TexturePtr upFace, TexturePtr downFace = nullptr);
  bool isPressed() const { return pressed; }
  bool enabled = true;

  void onTouchPhase(TouchPhase phase) override;
  void notifyRemovedFromStage() override;

 protected:
  void renderSelf(RenderQueue& queue, const Transform& transform, float alpha) const override;

 private:
  void setPressed(bool on);
  TexturePtr up;
  TexturePtr down;
  bool pressed = false;
};

}  // namespace display
