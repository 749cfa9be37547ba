/*
 * Lowers the controls' shared alpha step by step while the faded flag is set; restore clears the
 * flag and the fade together.
 */
#include "Module/ControlFade.h"

#include <algorithm>

ControlFade::ControlFade(std::initializer_list<std::shared_ptr<display::DisplayObject>> list) : controls(list) {}

void ControlFade::fadeOut() { faded = true; }

void ControlFade::restore() {
  faded = false;
  for (const auto& control : controls) control->alpha = 1;
}

void ControlFade::step() {
  if (!faded) return;
  // The maximum stops the fade at FADED_ALPHA.
  for (const auto& control : controls) control->alpha = std::max(FADED_ALPHA, control->alpha - STEP);
}
