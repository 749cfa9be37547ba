/*
 * Runs the root of the scene graph: it sends frames, touches and keys to their handlers and looks
 * up shown objects by name. A touch picks its target when it begins and keeps it by pointer until
 * it ends, wherever the finger has moved. Handlers may change the tree while they run, so
 * dispatches work on copies and check again that an object is on the stage before calling it.
 */
#include "platform/display/Stage.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace display {

namespace {
// Key handler ids start far above those that display objects count up from 1, which keeps the two
// kinds apart.
std::atomic<HandlerId> nextKeyHandlerId{1ull << 40};

// Unlike collectNamed, this also rejects objects made invisible by zero alpha, their own or an
// ancestor's.
bool visibleToRoot(const DisplayObject* object) {
  for (const DisplayObject* node = object; node; node = node->parent()) {
    if (!node->visible || node->alpha <= 0) return false;
  }
  return true;
}

void collectNamed(DisplayObject& node, const std::string& name, std::vector<DisplayObject*>& out);

struct ChildWalker : Container {
  static void walk(Container& c, const std::string& name, std::vector<DisplayObject*>& out) {
    for (auto& child : c.getChildren()) collectNamed(*child, name, out);
  }
};

void collectNamed(DisplayObject& node, const std::string& name, std::vector<DisplayObject*>& out) {
  if (!node.visible) return;
  if (node.name == name) out.push_back(&node);
  if (auto* c = dynamic_cast<Container*>(&node)) ChildWalker::walk(*c, name, out);
}
}  // namespace

Stage::Stage() : overlayLayer(std::make_shared<Container>()) {
  name = "stage";
  overlayLayer->name = "overlay";
  addChild(overlayLayer);
}

void Stage::addScene(DisplayObjectPtr child) {
  // Inserting at the overlay's index pushes the overlay one place up, so it stays above the new
  // scene. A negative index counts as 0.
  addChildAt(std::move(child), static_cast<std::size_t>(std::max(0, getChildIndex(overlayLayer.get()))));
}

void Stage::dispatchEnterFrame() {
  std::vector<std::pair<std::shared_ptr<DisplayObject>, HandlerPtr<FrameHandler>>> snapshot;
  collectFrameHandlers(snapshot);
  for (auto& [object, handler] : snapshot) {
    // An earlier handler in this frame may have removed this one or taken its object off the
    // stage.
    if (handler->active && object->isOnStage()) handler->fn();
  }
}

void Stage::dispatchTouch(TouchPhase phase, float px, float py, PointerId pointer) {
  if (phase == TouchPhase::BEGAN) {
    // A finger that begins again without having ended (a lost release) first ends where it began, so
    // nothing it held stays held.
    if (touchTargets.count(pointer)) dispatchTouch(TouchPhase::ENDED, px, py, pointer);
    DisplayObject* hit = hitTest({px, py});
    // A touch on the bare stage is not recorded, so its end finds no target and is dropped.
    if (!hit || hit == this) return;
    std::shared_ptr<DisplayObject> target = hit->shared_from_this();
    // Recorded before delivery, so a handler that dispatches the end of this same touch finds its
    // target. The map does not keep the target alive.
    touchTargets[pointer] = target;
    deliverTouchTo(target, TouchEvent{phase, px, py, target.get(), pointer});
    return;
  }
  auto found = touchTargets.find(pointer);
  if (found == touchTargets.end()) return;
  std::shared_ptr<DisplayObject> target = found->second.lock();
  // Forgotten before delivery, and even if the target is gone, so the pointer is free for a new
  // touch when handlers run.
  touchTargets.erase(found);
  if (!target || !target->isOnStage()) return;
  deliverTouchTo(target, TouchEvent{phase, px, py, target.get(), pointer});
}

void Stage::deliverTouchTo(const std::shared_ptr<DisplayObject>& target, const TouchEvent& event) {
  // The object and every ancestor that listens hear it, the object first, as touches bubble.
  std::vector<std::shared_ptr<DisplayObject>> chain;
  // The chain is fixed before any handler runs; a handler that moves or removes the target cannot
  // change which ancestors are considered. The stage itself is left out.
  for (DisplayObject* node = target.get(); node && node != this; node = node->parent()) {
    chain.push_back(node->shared_from_this());
  }
  // Only the object touched gets the phase hook, ahead of the touch handlers.
  target->onTouchPhase(event.phase);
  for (auto& node : chain) {
    if (node->isOnStage()) node->deliverTouch(event);
  }
}

void Stage::press(DisplayObject& target, PointerId pointer) {
  if (!target.isOnStage()) return;
  std::shared_ptr<DisplayObject> held = target.shared_from_this();
  Rect b = held->localBounds();
  // The press lands on the centre of the bounds. It goes straight to the target without a hit
  // test, so something drawn on top does not block it, and touchTargets is left alone.
  Point at = held->globalTransform().apply({b.x + b.width / 2, b.y + b.height / 2});
  deliverTouchTo(held, TouchEvent{TouchPhase::BEGAN, at.x, at.y, held.get(), pointer});
  // The press may have taken the control away (a popup that closed): its end then reaches nothing.
  if (held->isOnStage()) deliverTouchTo(held, TouchEvent{TouchPhase::ENDED, at.x, at.y, held.get(), pointer});
}

HandlerId Stage::addKeyHandler(DisplayObject* owner, KeyHandler handler) {
  HandlerId id = nextKeyHandlerId++;
  // The owner is held weakly so that a key handler does not keep a removed object alive. The stage
  // needs no such pointer: its handlers are marked as its own instead.
  std::weak_ptr<DisplayObject> weakOwner = owner == this ? std::weak_ptr<DisplayObject>() : owner->weak_from_this();
  keyHandlers.push_back({id, owner == this, weakOwner, std::make_shared<HandlerEntry<KeyHandler>>(std::move(handler))});
  return id;
}

void Stage::removeKeyHandler(HandlerId id) {
  auto it = std::find_if(keyHandlers.begin(), keyHandlers.end(), [id](const auto& k) { return k.id == id; });
  if (it == keyHandlers.end()) return;
  it->entry->active = false;
  keyHandlers.erase(it);
}

void Stage::dispatchKey(KeyEvent& event) {
  // Handlers hear the key in the order they were registered, and one added during this dispatch
  // waits for the next key.
  auto snapshot = keyHandlers;
  for (auto& registration : snapshot) {
    if (event.consumed) break;
    if (!registration.entry->active) continue;
    // An owner that left the stage (or was destroyed) no longer hears keys.
    auto owner = registration.owner.lock();
    if (registration.ownedByStage || (owner && owner->isOnStage())) registration.entry->fn(event);
  }
}

bool Stage::isTouchableAt(float px, float py) {
  DisplayObject* hit = hitTest({px, py});
  // Follows the same path as a bubbling touch, so a plain picture inside a listening button counts
  // as touchable.
  for (DisplayObject* node = hit; node && node != this; node = node->parent()) {
    if (node->hasTouchHandlers()) return true;
  }
  return false;
}

DisplayObject* Stage::findNamed(const std::string& objectName, std::size_t index) {
  std::vector<DisplayObject*> found;
  // Parents are collected before their children and siblings in child order, so the last match is
  // the topmost.
  collectNamed(*this, objectName, found);
  std::vector<DisplayObject*> shown;
  for (auto* object : found) {
    if (visibleToRoot(object)) shown.push_back(object);
  }
  // With three shown matches, TOPMOST gives the one at index 2, while asking for index 3 gives
  // null.
  if (index == TOPMOST) return shown.empty() ? nullptr : shown.back();
  return index < shown.size() ? shown[index] : nullptr;
}

std::optional<Point> Stage::findNamedCentre(const std::string& objectName, std::size_t index) {
  DisplayObject* object = findNamed(objectName, index);
  if (!object) return std::nullopt;
  Rect b = object->localBounds();
  Transform t = object->globalTransform();
  // The centre is transformed as a point, so it is right for mirrored objects too.
  return t.apply({b.x + b.width / 2, b.y + b.height / 2});
}

}  // namespace display
