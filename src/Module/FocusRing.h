#pragma once
#include <cstdint>

#include "platform/display/Geometry.h"
#include "platform/display/Image.h"

// The controller's focus: a glowing rounded frame around the focused control, drawn here pixel by pixel
// at the size it covers, with dark edges so it reads on light and dark art alike. It holds still: a
// menu that nothing moves on needs no new frames.
class FocusRing : public display::Image {
 public:
  static constexpr std::uint32_t RING_RGB = 0xffd23c;
  static constexpr std::uint32_t EDGE_RGB = 0x2a1a00;
  static constexpr float STROKE = 5;
  static constexpr float EDGE = 1.5f;
  static constexpr float CORNER = 14;
  static constexpr float GLOW = 7;
  // Kept between the control's edge and the ring.
  static constexpr float GAP = 2;
  static constexpr float GLOW_ALPHA = 0.55f;
  static constexpr float EDGE_ALPHA = 0.7f;

  FocusRing();

  // Puts the ring around a control's bounds (stage units).
  void surround(const display::Rect& control);

  // The ring's picture for a frame of this size: the rounded rectangle sits EDGE + GLOW in from the edges.
  static display::TexturePtr draw(int width, int height);

 private:
  int drawnWidth = 0;
  int drawnHeight = 0;
};
