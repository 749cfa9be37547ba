#pragma once
#include <memory>

#include "platform/display/Container.h"
#include "platform/display/Image.h"

class ModalPopup;
class StateSink;

// Dims everything under the topmost popup of a screen. There is one backdrop however many popups are
// stacked: every frame it moves to just beneath the topmost one, in that popup's own parent, and covers
// the whole canvas. It comes and goes with that popup and follows its fade; a popup that slides in
// (the game-over popup) brings it in as it comes on to the canvas.
class PopupBackdrop {
 public:
  static constexpr float DIM_ALPHA = 0.4f;
  static constexpr float CANVAS_WIDTH = 800;
  static constexpr float CANVAS_HEIGHT = 480;

  // Watches the popups under root from the next frame on, until this object goes.
  explicit PopupBackdrop(display::Container& root);
  ~PopupBackdrop();
  PopupBackdrop(const PopupBackdrop&) = delete;
  PopupBackdrop& operator=(const PopupBackdrop&) = delete;

  // Places the backdrop for the popups as they are now (every frame; tests may call it directly).
  void follow();
  const display::Image& image() const { return *dim; }
  // "backdrop": the popup it lies under and its opacity, while it is laid.
  void trace(StateSink& line) const;

 private:
  static const ModalPopup* topmostShown(const display::Container& root);
  void placeUnder(const ModalPopup& popup);

  display::Container& root;
  std::shared_ptr<display::Image> dim;
  display::HandlerId handler = 0;
  const ModalPopup* under = nullptr;
};
