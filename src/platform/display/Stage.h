#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Container.h"

namespace display {

// The top of the scene graph, in window pixels (the game root scales the design canvas to them). It dispatches per-frame handlers in display-list
// pre-order, touches to the object they began on, and key events at the window. Its last child is
// the overlay, drawn above everything else.
class Stage : public Container {
 public:

  Stage();

  // The layer above the scene (text-input fields).
  Container& overlay() { return *overlayLayer; }
  // Adds scene content beneath the overlay.
  void addScene(DisplayObjectPtr child);

  void dispatchEnterFrame();
  // Coordinates in stage units. Every pointer keeps its own target: a touch ends on the object it began
  // on whatever other fingers do meanwhile; an end for a pointer that never began reaches nothing.
  void dispatchTouch(TouchPhase phase, float x, float y, PointerId pointer = 0);
  void dispatchKey(KeyEvent& event);
  // A touch that begins and ends on this object at its centre, as a tap there would, for controls
  // pressed without a pointer (a controller's button).
  void press(DisplayObject& target, PointerId pointer);

  // Key handlers act only while their owner is on stage; they run in registration order.
  HandlerId addKeyHandler(DisplayObject* owner, KeyHandler handler);
  void removeKeyHandler(HandlerId id);

  // Whether a touch at this point would reach an object that handles touches (the desktop shows a hand).
  bool isTouchableAt(float x, float y);

  // A visible object carrying a name: the K-th in draw order (0 is drawn first), or with TOPMOST the
  // one drawn last. Input scripts tap at its centre, in stage units.
  static constexpr std::size_t TOPMOST = static_cast<std::size_t>(-1);
  std::optional<Point> findNamedCentre(const std::string& objectName, std::size_t index);
  DisplayObject* findNamed(const std::string& objectName, std::size_t index);

 private:
  struct KeyRegistration {
    HandlerId id;
    bool ownedByStage;
    std::weak_ptr<DisplayObject> owner;
    HandlerPtr<KeyHandler> entry;
  };
  std::shared_ptr<Container> overlayLayer;
  std::vector<KeyRegistration> keyHandlers;
  void deliverTouchTo(const std::shared_ptr<DisplayObject>& target, const TouchEvent& event);
  std::map<PointerId, std::weak_ptr<DisplayObject>> touchTargets;
};

}  // namespace display
