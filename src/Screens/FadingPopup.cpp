/*
 * Opening and closing each run on their own frame handler, counted by the shared timeCount.
 * Starting one drops the other's handler, so the two never pull alpha in opposite directions.
 */
#include "Screens/FadingPopup.h"

#include <algorithm>

#include "Module/MenuParts.h"

void FadingPopup::startEnter() {
  MenuParts::dropHandler(*this, outHandler);
  MenuParts::dropHandler(*this, enterHandler);
  timeCount = 0;
  alpha = 0;
  scaleX = scaleY = START_SCALE;
  placeCentred();
  enterHandler = addEnterFrame([this] { enterAnimate(); });
}

void FadingPopup::placeCentred() {
  x = CANVAS_CENTRE_X - initRect.width * scaleX / 2 - CENTRE_SHIFT;
  y = CANVAS_CENTRE_Y - initRect.height * scaleY / 2;
}

void FadingPopup::enterAnimate() {
  ++timeCount;
  alpha = std::min(1.0f, alpha + STEP);
  scaleX = scaleY = std::min(1.0f, scaleX + STEP);
  placeCentred();
  // True on the seventh call: the scale has then gone from 0.3 to about 1, but alpha has only
  // reached 0.7 and jumps to 1.
  if (timeCount > ENTER_FRAMES) {
    x = y = 0;
    alpha = 1;
    scaleX = scaleY = 1;
    MenuParts::dropHandler(*this, enterHandler);
  }
}

void FadingPopup::startOut() {
  if (enterHandler != 0) {
    // Closed while still growing: it fades out at its full size.
    MenuParts::dropHandler(*this, enterHandler);
    x = y = 0;
    scaleX = scaleY = 1;
  }
  timeCount = 0;
  // A repeated call restarts the count but keeps the current alpha and the single handler.
  if (outHandler == 0) outHandler = addEnterFrame([this] { outAnimate(); });
}

void FadingPopup::outAnimate() {
  ++timeCount;
  alpha = std::max(0.0f, alpha - STEP);
  if (timeCount > OUT_FRAMES) {
    MenuParts::dropHandler(*this, outHandler);
    outDone();
  }
}
