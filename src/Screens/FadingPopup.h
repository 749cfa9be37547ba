#pragma once
#include "Screens/ModalPopup.h"
#include "platform/display/Canvas.h"

// A full-canvas popup that grows in from 30 % while fading in, and fades out before it tells its
// owner it is closed. The owner adds it on top, then starts the opening.
class FadingPopup : public ModalPopup {
 public:
  static constexpr float START_SCALE = 0.3f;
  static constexpr float STEP = 0.1f;
  static constexpr unsigned ENTER_FRAMES = 6;  // the opening ends on the frame after these
  static constexpr unsigned OUT_FRAMES = 10;   // and so does the closing
  // While it grows the popup stands this far left of the canvas centre.
  static constexpr float CENTRE_SHIFT = 6;
  static constexpr float CANVAS_CENTRE_X = display::Canvas::CENTRE_X;
  static constexpr float CANVAS_CENTRE_Y = display::Canvas::CENTRE_Y;

  unsigned getTimeCount() const { return timeCount; }
  bool isClosing() const { return outHandler != 0; }

 protected:
  // The bounds at full size, taken once the children are built.
  void recordInitRect() { initRect = localBounds(); }
  void startEnter();
  // Starts the fade again when it is already under way.
  void startOut();
  // The fade has ended: the popup is invisible and its owner may take it away.
  virtual void outDone() = 0;

  display::Rect initRect;
  unsigned timeCount = 0;

 private:
  void enterAnimate();
  void outAnimate();
  void placeCentred();
  display::HandlerId enterHandler = 0;
  display::HandlerId outHandler = 0;
};
