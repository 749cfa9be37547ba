/*
 * Counts frames to drive the pop: popIn() registers a handler, and animate() sets the scale from
 * the count and finally removes that handler.
 */
#include "Module/PopBadge.h"

#include "Module/MenuParts.h"

PopBadge::PopBadge(display::TexturePtr picture, display::Point centre) : display::Image(std::move(picture)) {
  touchable = false;
  visible = false;
  const display::Rect box = localBounds();
  pivotX = box.width / 2;
  pivotY = box.height / 2;
  x = centre.x;
  y = centre.y;
}

void PopBadge::popIn() {
  // Without this a restart in mid-pop would leave two handlers advancing timeCount.
  MenuParts::dropHandler(*this, handler);
  timeCount = 0;
  scaleX = scaleY = START_SCALE;
  visible = true;
  handler = addEnterFrame([this] { animate(); });
}

void PopBadge::hide() {
  MenuParts::dropHandler(*this, handler);
  visible = false;
  scaleX = scaleY = 1;
}

void PopBadge::animate() {
  ++timeCount;
  float scale = 1;
  // Frames 1 to 4 give 0.4625, 0.725, 0.9875 and 1.25, frames 5 and 6 about 1.17 and 1.08, and
  // frame 7 ends at 1.
  if (timeCount <= GROW_FRAMES) {
    scale = START_SCALE + (PEAK_SCALE - START_SCALE) * static_cast<float>(timeCount) / GROW_FRAMES;
  } else if (timeCount < GROW_FRAMES + SETTLE_FRAMES) {
    scale = PEAK_SCALE - (PEAK_SCALE - 1) * static_cast<float>(timeCount - GROW_FRAMES) / SETTLE_FRAMES;
  } else {
    MenuParts::dropHandler(*this, handler);
  }
  scaleX = scaleY = scale;
}
