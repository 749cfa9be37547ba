/*
 * Maintains the two-way link of the display tree: a parent shares ownership of its children, and
 * each child points back with a raw pointer. Additions pass through adopt and removals through
 * removeChild, which keep both directions in agreement. Drawing walks the children forwards and
 * hit testing walks them backwards, so the topmost answers first.
 */
#include "platform/display/Container.h"

#include <algorithm>

#include "platform/display/RenderQueue.h"

namespace display {

Container::~Container() {
  // Children may have other owners and outlive this container, which would leave their parent
  // pointer dangling.
  for (auto& child : children) child->parentContainer = nullptr;
}

void Container::adopt(const DisplayObjectPtr& child) {
  if (child->parentContainer) child->parentContainer->removeChild(child.get());
  child->parentContainer = this;
  // Where it stood before, elsewhere or in an earlier life, is no place to blend from.
  child->forgetStepPosition();
}

void Container::addChild(DisplayObjectPtr child) {
  if (!child || child.get() == this) return;
  adopt(child);
  children.push_back(std::move(child));
}

void Container::addChildAt(DisplayObjectPtr child, std::size_t index) {
  if (!child || child.get() == this) return;
  adopt(child);
  // The index is clamped only after adopt, which may have just taken the child out of this same
  // list and shortened it.
  index = std::min(index, children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

void Container::removeChild(DisplayObject* child) {
  auto it = std::find_if(children.begin(), children.end(), [child](const auto& c) { return c.get() == child; });
  if (it == children.end()) return;
  DisplayObjectPtr keep = *it;  // the removed object may be referenced by nothing else
  // This is read while the child is still linked; the notice goes out only after it is detached.
  bool wasOnStage = isOnStage();
  children.erase(it);
  keep->parentContainer = nullptr;
  if (wasOnStage) keep->notifyRemovedFromStage();
}

void Container::removeChildren() {
  while (!children.empty()) removeChild(children.back().get());
}

int Container::getChildIndex(const DisplayObject* child) const {
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

Rect Container::localBounds() const {
  Rect bounds;
  for (const auto& child : children) {
    Rect b = child->localBounds();
    Transform t = child->localTransform();
    Point a = t.apply({b.x, b.y});
    Point c = t.apply({b.right(), b.bottom()});
    // A negative scale swaps the corners: a child 10 wide mirrored at 0 spans 0 to -10, giving x
    // -10 and width 10.
    Rect placed{std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
    bounds = bounds.united(placed);
  }
  return bounds;
}

DisplayObject* Container::hitTest(Point inParent) {
  // A zero scale has no inverse to map the point through.
  if (!visible || !touchable || scaleX == 0 || scaleY == 0) return nullptr;
  Point local = localTransform().applyInverse(inParent);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (DisplayObject* hit = (*it)->hitTest(local)) return hit;
  }
  return nullptr;
}

void Container::dispose() {
  for (auto& child : children) child->dispose();
  removeChildren();
  DisplayObject::dispose();
}

void Container::notifyRemovedFromStage() {
  DisplayObject::notifyRemovedFromStage();
  // The copy keeps the children alive and the loop valid if a handler changes the list.
  auto snapshot = children;
  for (auto& child : snapshot) child->notifyRemovedFromStage();
}

void Container::renderSelf(RenderQueue& queue, const Transform& transform, float inheritedAlpha) const {
  for (const auto& child : children) child->render(queue, transform, inheritedAlpha);
}

void Container::forEachChild(const std::function<void(DisplayObject&)>& fn) {
  for (auto& child : children) fn(*child);
}

}  // namespace display
