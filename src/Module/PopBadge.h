#pragma once
#include "platform/display/Image.h"

// A picture that pops in: it grows from small past its size and settles, around its own centre.
class PopBadge : public display::Image {
 public:
  static constexpr float START_SCALE = 0.2f;
  static constexpr float PEAK_SCALE = 1.25f;
  static constexpr unsigned GROW_FRAMES = 4;    // to the peak
  static constexpr unsigned SETTLE_FRAMES = 3;  // and back to full size

  // Stands with its centre at the given point.
  PopBadge(display::TexturePtr picture, display::Point centre);

  void popIn();
  void hide();
  bool isSettled() const { return visible && handler == 0; }

 private:
  void animate();
  unsigned timeCount = 0;
  display::HandlerId handler = 0;
};
