#pragma once
#include <string_view>
#include <vector>

#include "GameMain/StateSink.h"
#include "platform/display/Container.h"

// A display container shown over a screen or over another popup. While it is shown it takes every
// touch on the canvas, so nothing beneath it reacts, whatever the size of its own picture.
class ModalPopup : public display::Container {
 public:
  // The class name the trace lists.
  virtual std::string_view popupName() const = 0;
  // The popup's own fields for the trace, when it has any worth following.
  virtual void trace(StateSink& out) const { (void)out; }

  display::DisplayObject* hitTest(display::Point inParent) override;

  // The control that closes or cancels the popup (a controller's B and the Escape key press it), or
  // nothing where the popup has none.
  virtual display::DisplayObject* closeControl() { return nullptr; }
  // The control a controller's focus starts on; nothing for the first one in draw order that is not
  // the close control.
  virtual display::DisplayObject* defaultFocus() { return nullptr; }

  // The popups in the tree under root, bottom to top.
  static std::vector<const ModalPopup*> openUnder(const display::Container& root);
  // The one drawn last, or nothing.
  static ModalPopup* topmostUnder(display::Container& root);
};
