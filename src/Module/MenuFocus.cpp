/*
 * Two entry points drive the focus: key events change it, and a pass in each frame puts the ring
 * on it. Both take the current screen's scope, list its controls afresh and call settleIn, which
 * has to succeed before the focus is looked up in that list. Focus, scope and memory are weak
 * pointers, so none of them keeps a closed menu alive.
 */
#include "Module/MenuFocus.h"

#include <algorithm>

#include "GameMain/GameMain.h"
#include "Module/FocusRing.h"
#include "Screens/ModalPopup.h"
#include "platform/system/InputEvent.h"

namespace {
using Controls = std::vector<display::FocusNavigation::Control>;

bool contains(const Controls& controls, const display::DisplayObject* object) {
  return object && std::any_of(controls.begin(), controls.end(), [object](const auto& c) { return c.object == object; });
}
}  // namespace

MenuFocus::MenuFocus(display::Stage& stageRef, GameMain& rootRef) : stage(stageRef), root(rootRef) {
  ring = std::make_shared<FocusRing>();
  stage.addScene(ring);
  // After the screens' own handlers in the frame, so the ring stands where the controls are drawn.
  ring->addEnterFrame([this] { follow(); });
  keyHandler = stage.addKeyHandler(&stage, [this](display::KeyEvent& event) { onKey(event); });
}

MenuFocus::~MenuFocus() {
  // Both handlers capture this, so they are removed before the object goes; the ring is shared and
  // could outlive it.
  stage.removeKeyHandler(keyHandler);
  ring->removeAllHandlers();
  stage.removeChild(ring.get());
}

display::Container* MenuFocus::currentScope() const {
  Screen* screen = root.currentScreen();
  return screen ? screen->focusScope() : nullptr;
}

const display::DisplayObject* MenuFocus::focusedControl() const {
  if (!shown || !currentScope()) return nullptr;
  auto control = focused.lock();
  return control && control->isOnStage() ? control.get() : nullptr;
}

void MenuFocus::remember(display::Container& scope, display::DisplayObject& control) {
  // Dropping this scope's old entry along with the expired ones keeps at most one entry per scope
  // and stops the list growing as popups come and go.
  std::erase_if(memory, [&scope](const auto& entry) {
    auto held = entry.first.lock();
    return !held || held.get() == &scope;
  });
  memory.emplace_back(scope.weak_from_this(), control.weak_from_this());
}

display::DisplayObject* MenuFocus::remembered(const display::Container& scope) const {
  for (const auto& [heldScope, control] : memory) {
    // The result can be null or a control that is no longer listed, so settleIn checks it against
    // the current controls before using it.
    if (heldScope.lock().get() == &scope) return control.lock().get();
  }
  return nullptr;
}

// Keeps a focus that is still valid; otherwise tries the remembered control, then the popup's
// default, then the first control that is not the close control. With controls close, buy, cancel
// and neither memory nor default, buy is picked; with close alone, close is.
bool MenuFocus::settleIn(display::Container& scope, const Controls& controls) {
  if (controls.empty()) return false;
  auto current = focused.lock();
  // The scope has to match as well as the control, so entering another scope always goes through
  // its own memory.
  if (focusedScope.lock().get() == &scope && contains(controls, current.get())) return true;
  display::DisplayObject* pick = remembered(scope);
  auto* popup = dynamic_cast<ModalPopup*>(&scope);
  if (!contains(controls, pick)) pick = popup ? popup->defaultFocus() : nullptr;
  if (!contains(controls, pick)) {
    // The first control in draw order, but not the way out: B is there for that.
    const display::DisplayObject* close = popup ? popup->closeControl() : nullptr;
    auto first = std::find_if(controls.begin(), controls.end(), [close](const auto& c) { return c.object != close; });
    pick = first != controls.end() ? first->object : controls.front().object;
  }
  focused = pick->weak_from_this();
  focusedScope = scope.weak_from_this();
  remember(scope, *pick);
  return true;
}

void MenuFocus::move(display::Container& scope, display::FocusDirection direction) {
  Controls controls = display::FocusNavigation::controlsUnder(scope);
  if (!settleIn(scope, controls)) return;
  auto current = focused.lock();
  // settleIn has just put the focus on a member of controls, so from is valid to dereference.
  // Without a neighbour in that direction the focus stays where it is.
  auto from = std::find_if(controls.begin(), controls.end(), [&current](const auto& c) { return c.object == current.get(); });
  auto next = display::FocusNavigation::neighbour(from->bounds, controls, direction);
  if (!next) return;
  focused = controls[*next].object->weak_from_this();
  remember(scope, *controls[*next].object);
}

void MenuFocus::onKey(display::KeyEvent& event) {
  if (!event.down || event.repeat || event.consumed) return;
  display::Container* scope = currentScope();
  // Without a scope the event stays unconsumed and other handlers can still use it.
  if (!scope) return;
  using display::Key;
  const Key key = event.key;
  if (key == Key::PAD_B || key == Key::ESCAPE) {
    // Consumed even when there is nothing to close. B also reveals the focus, while Escape leaves
    // it as it was.
    event.consumed = true;
    if (key == Key::PAD_B) shown = true;
    auto* popup = dynamic_cast<ModalPopup*>(scope);
    display::DisplayObject* close = popup ? popup->closeControl() : nullptr;
    Controls controls = display::FocusNavigation::controlsUnder(*scope);
    // The close control is pressed only if it is among the scope's current controls.
    if (contains(controls, close)) stage.press(*close, platform::InputEvent::SYNTHETIC_POINTER);
    return;
  }
  if (!display::isPadKey(key)) return;
  event.consumed = true;
  if (!shown) {
    // The first press shows where the focus is; nothing is pressed or moved unseen.
    shown = true;
    Controls controls = display::FocusNavigation::controlsUnder(*scope);
    settleIn(*scope, controls);
    return;
  }
  switch (key) {
    case Key::PAD_UP: move(*scope, display::FocusDirection::UP); break;
    case Key::PAD_DOWN: move(*scope, display::FocusDirection::DOWN); break;
    case Key::PAD_LEFT: move(*scope, display::FocusDirection::LEFT); break;
    case Key::PAD_RIGHT: move(*scope, display::FocusDirection::RIGHT); break;
    case Key::PAD_A: {
      // The list is built again because controls may have changed since the last frame; settleIn
      // then moves a stale focus before the press.
      Controls controls = display::FocusNavigation::controlsUnder(*scope);
      if (!settleIn(*scope, controls)) return;
      if (auto control = focused.lock()) stage.press(*control, platform::InputEvent::SYNTHETIC_POINTER);
      break;
    }
    // Other pad keys do nothing here, but they were already consumed above.
    default:
      break;
  }
}

void MenuFocus::follow() {
  // While the focus is hidden the scope stays null, which skips the search for controls and hides
  // the ring.
  display::Container* scope = shown ? currentScope() : nullptr;
  Controls controls;
  if (scope) controls = display::FocusNavigation::controlsUnder(*scope);
  // Running this in each frame moves the focus by itself when a popup opens or closes or the
  // focused control disappears. Success also guarantees that the search below finds an entry.
  if (!scope || !settleIn(*scope, controls)) {
    ring->visible = false;
    return;
  }
  auto current = focused.lock();
  auto at = std::find_if(controls.begin(), controls.end(), [&current](const auto& c) { return c.object == current.get(); });
  ring->surround(at->bounds);
}
