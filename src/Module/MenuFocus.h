#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "platform/display/Container.h"
#include "platform/display/Events.h"
#include "platform/display/FocusNavigation.h"
#include "platform/display/Stage.h"

class FocusRing;
class GameMain;

// A game controller in the menus: a visible focus moves between the controls of the hub or of the
// topmost popup by their place on screen, A presses the focused control as a tap would, and B (or
// the Escape key) presses the popup's close or cancel control. The focus shows from the first
// controller button on; that first press only shows it. Each menu remembers where its focus was, so
// closing a popup brings the focus back to the control that opened it.
class MenuFocus {
 public:
  MenuFocus(display::Stage& stage, GameMain& root);
  ~MenuFocus();
  MenuFocus(const MenuFocus&) = delete;
  MenuFocus& operator=(const MenuFocus&) = delete;

  // The focused control while the focus is shown in a menu, else nothing.
  const display::DisplayObject* focusedControl() const;

 private:
  void onKey(display::KeyEvent& event);
  void follow();
  display::Container* currentScope() const;
  // Makes sure the focus lies on a control of scope; false when scope has none.
  bool settleIn(display::Container& scope, const std::vector<display::FocusNavigation::Control>& controls);
  void remember(display::Container& scope, display::DisplayObject& control);
  display::DisplayObject* remembered(const display::Container& scope) const;
  void move(display::Container& scope, display::FocusDirection direction);

  display::Stage& stage;
  GameMain& root;
  std::shared_ptr<FocusRing> ring;
  display::HandlerId keyHandler = 0;
  bool shown = false;
  std::weak_ptr<display::DisplayObject> focused;
  std::weak_ptr<display::DisplayObject> focusedScope;
  std::vector<std::pair<std::weak_ptr<display::DisplayObject>, std::weak_ptr<display::DisplayObject>>> memory;
};
