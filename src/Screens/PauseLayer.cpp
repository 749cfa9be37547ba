/*
 * Builds the paused view from a dim picture and two labels, added back to front, and turns a new
 * touch into a call of the owner's callback. hitTest answers with the layer itself, so the labels
 * and the dim are never the target and the one handler added in the constructor serves them all.
 */
#include "Screens/PauseLayer.h"

#include <vector>

#include "Module/MenuParts.h"

namespace {
// One flat colour, stretched over the canvas.
display::TexturePtr flatTexture(std::uint32_t rgb) {
  constexpr int SIDE = 2;
  // The top byte is forced to 0xff, so 0x0b0716 becomes 0xff0b0716. How much of the run shows
  // through is set by the image's alpha alone.
  return std::make_shared<display::Texture>(SIDE, SIDE, std::vector<std::uint32_t>(SIDE * SIDE, 0xff000000u | rgb));
}
}  // namespace

PauseLayer::PauseLayer(std::function<void()> onGoOn) {
  name = "pauseLayer";
  dim = std::make_shared<display::Image>(flatTexture(DIM_RGB));
  dim->name = "pauseDim";
  dim->setWidth(CANVAS_WIDTH);
  dim->setHeight(CANVAS_HEIGHT);
  dim->alpha = DIM_ALPHA;
  addChild(dim);
  title = MenuParts::label(0, TITLE_TOP, CANVAS_WIDTH, TITLE_HEIGHT, TITLE_TEXT, TITLE_SIZE, display::HAlign::CENTER,
                           display::VAlign::CENTER, MenuParts::TEXT_WHITE);
  title->name = "pauseTitle";
  title->touchable = false;
  addChild(title);
  hint = MenuParts::label(0, HINT_TOP, CANVAS_WIDTH, HINT_HEIGHT, HINT_TEXT, HINT_SIZE, display::HAlign::CENTER,
                          display::VAlign::CENTER, HINT_RGB);
  hint->name = "pauseHint";
  hint->touchable = false;
  addChild(hint);
  addTouch([onGoOn = std::move(onGoOn)](const display::TouchEvent& event) {
    // The later phases of the same touch do not call again. onGoOn must hold a function, as
    // calling an empty one throws.
    if (event.phase == display::TouchPhase::BEGAN) onGoOn();
  });
}

display::DisplayObject* PauseLayer::hitTest(display::Point inParent) {
  // Also outside the canvas (a window of another shape): any touch goes on with the run.
  (void)inParent;
  if (!visible || !touchable) return nullptr;
  return this;
}
