#pragma once
#include <functional>
#include <memory>

#include "platform/display/Container.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"

// What a paused run shows above itself: the run dimmed, "PAUSED" and how to go on. While it is shown it
// takes every touch anywhere in the window; the first one that begins asks the owner to go on.
class PauseLayer : public display::Container {
 public:
  static constexpr float CANVAS_WIDTH = 800;
  static constexpr float CANVAS_HEIGHT = 480;
  static constexpr std::uint32_t DIM_RGB = 0x0b0716;
  static constexpr float DIM_ALPHA = 0.62f;
  static constexpr float TITLE_TOP = 170;
  static constexpr float TITLE_HEIGHT = 80;
  static constexpr float TITLE_SIZE = 64;
  static constexpr float HINT_TOP = 262;
  static constexpr float HINT_HEIGHT = 40;
  static constexpr float HINT_SIZE = 24;
  static constexpr std::uint32_t HINT_RGB = 0xd9d2f0;
  static constexpr const char* TITLE_TEXT = "PAUSED";
  static constexpr const char* HINT_TEXT = "Esc to go on";

  explicit PauseLayer(std::function<void()> onGoOn);

  display::DisplayObject* hitTest(display::Point inParent) override;

 private:
  std::shared_ptr<display::Image> dim;
  std::shared_ptr<display::TextField> title;
  std::shared_ptr<display::TextField> hint;
};
