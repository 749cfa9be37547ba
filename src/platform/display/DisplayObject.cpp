/*
 * Implements what scene graph nodes share: transforms, hit testing, drawing, handler lists and
 * position blending between rule steps. Transforms are composed along the parent chain, and
 * drawing passes the composed transform and alpha on to renderSelf. Handlers sit behind shared
 * entries, so a dispatch working on a copied list still sees one that was switched off meanwhile.
 * For blending, rememberStepPositions must run before a step changes positions, blendStepPositions
 * before drawing and restoreStepPositions after it.
 */
#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/display/Container.h"
#include "platform/display/Stage.h"

namespace display {

namespace {
// One counter serves the three handler lists, so an id is found in at most one of them and
// removeHandler can stop at the first match.
std::atomic<HandlerId> nextHandlerId{1};

template <typename List>
bool eraseHandler(List& list, HandlerId id) {
  auto it = std::find_if(list.begin(), list.end(), [id](const auto& r) { return r.id == id; });
  if (it == list.end()) return false;
  // Erasing alone would not reach a dispatch in progress: its copied list shares this entry and
  // checks the flag before calling.
  it->entry->active = false;
  list.erase(it);
  return true;
}

template <typename List>
void deactivateAll(List& list) {
  for (auto& r : list) r.entry->active = false;
  list.clear();
}
}  // namespace

DisplayObject::~DisplayObject() = default;

Stage* DisplayObject::stage() const {
  const DisplayObject* node = this;
  while (node->parentContainer) node = node->parentContainer;
  // A topmost node that is not a Stage gives null, which is how a detached subtree counts as off
  // stage.
  return dynamic_cast<Stage*>(const_cast<DisplayObject*>(node));
}

void DisplayObject::removeFromParent() {
  if (parentContainer) parentContainer->removeChild(this);
}

float DisplayObject::width() const { return localBounds().width * std::abs(scaleX); }
float DisplayObject::height() const { return localBounds().height * std::abs(scaleY); }

void DisplayObject::setWidth(float w) {
  float natural = localBounds().width;
  // With a natural width of 40, setWidth(100) gives a scale of 2.5. A zero natural width leaves
  // the scale alone, and a positive w also undoes mirroring, since the old sign is not kept.
  if (natural > 0) scaleX = w / natural;
}

void DisplayObject::setHeight(float h) {
  float natural = localBounds().height;
  if (natural > 0) scaleY = h / natural;
}

Transform DisplayObject::globalTransform() const {
  Transform t = localTransform();
  // Each ancestor goes on the outside of what is composed so far; the root's own transform is
  // included.
  for (const Container* p = parentContainer; p; p = p->parent()) t = p->localTransform().then(t);
  return t;
}

Point DisplayObject::globalToLocal(Point global) const { return globalTransform().applyInverse(global); }

DisplayObject* DisplayObject::hitTest(Point inParent) {
  // A zero scale has to be ruled out here because applyInverse divides by it.
  if (!visible || !touchable || scaleX == 0 || scaleY == 0) return nullptr;
  Point local = localTransform().applyInverse(inParent);
  return localBounds().contains(local.x, local.y) ? this : nullptr;
}

void DisplayObject::render(RenderQueue& queue, const Transform& parentTransform, float parentAlpha) const {
  if (!visible || alpha <= 0) return;
  renderSelf(queue, parentTransform.then(localTransform()), parentAlpha * alpha);
}

HandlerId DisplayObject::addEnterFrame(FrameHandler handler) {
  HandlerId id = nextHandlerId++;
  frameHandlers.push_back({id, std::make_shared<HandlerEntry<FrameHandler>>(std::move(handler))});
  return id;
}

HandlerId DisplayObject::addTouch(TouchHandler handler) {
  HandlerId id = nextHandlerId++;
  touchHandlers.push_back({id, std::make_shared<HandlerEntry<TouchHandler>>(std::move(handler))});
  return id;
}

HandlerId DisplayObject::addRemovedFromStage(RemovedHandler handler) {
  HandlerId id = nextHandlerId++;
  removedHandlers.push_back({id, std::make_shared<HandlerEntry<RemovedHandler>>(std::move(handler))});
  return id;
}

void DisplayObject::removeHandler(HandlerId id) {
  if (eraseHandler(frameHandlers, id)) return;
  if (eraseHandler(touchHandlers, id)) return;
  eraseHandler(removedHandlers, id);
}

void DisplayObject::removeAllHandlers() {
  deactivateAll(frameHandlers);
  deactivateAll(touchHandlers);
  deactivateAll(removedHandlers);
}

bool DisplayObject::hasTouchHandlers() const { return !touchHandlers.empty(); }

void DisplayObject::dispose() { removeAllHandlers(); }

void DisplayObject::collectFrameHandlers(
    std::vector<std::pair<std::shared_ptr<DisplayObject>, HandlerPtr<FrameHandler>>>& out) {
  if (!frameHandlers.empty()) {
    // The shared pointer keeps the object alive until the dispatch is over, even if an earlier
    // handler drops it from the tree.
    auto self = shared_from_this();
    for (auto& r : frameHandlers) out.emplace_back(self, r.entry);
  }
  forEachChild([&out](DisplayObject& child) { child.collectFrameHandlers(out); });
}

void DisplayObject::rememberStepPositions() {
  stepX = x;
  stepY = y;
  stepKnown = true;
  forEachChild([](DisplayObject& child) { child.rememberStepPositions(); });
}

bool DisplayObject::blendsThisStep() const {
  // An unmoved object needs no blending. The limit holds for each axis apart, so a jump of 40 on x
  // alone makes the object skip blending on both.
  if (!stepKnown || (stepX == x && stepY == y)) return false;
  return std::abs(x - stepX) <= MAX_BLENDED_STEP && std::abs(y - stepY) <= MAX_BLENDED_STEP;
}

void DisplayObject::blendStepPositions(float fraction, std::vector<SavedPosition>& saved) {
  if (blendsThisStep()) {
    saved.push_back({this, x, y});
    // From 100 to 110 at fraction 0.25 this draws at 102.5. The true position was saved first, as
    // the rules must not continue from a blended one.
    x = stepX + (x - stepX) * fraction;
    y = stepY + (y - stepY) * fraction;
  }
  forEachChild([fraction, &saved](DisplayObject& child) { child.blendStepPositions(fraction, saved); });
}

void DisplayObject::restoreStepPositions(const std::vector<SavedPosition>& saved) {
  // The saved pointers do not own their objects, so the tree must keep them alive between blending
  // and restoring.
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
    it->object->x = it->x;
    it->object->y = it->y;
  }
}

bool DisplayObject::movesBetweenSteps() const {
  if (!visible) return false;
  if (blendsThisStep()) return true;
  bool moving = false;
  // Once one moving child is found, the remaining siblings are no longer searched.
  forEachChildConst([&moving](const DisplayObject& child) { moving = moving || child.movesBetweenSteps(); });
  return moving;
}

void DisplayObject::deliverTouch(const TouchEvent& event) {
  // The copy also keeps a running handler's function alive when it removes itself.
  auto snapshot = touchHandlers;  // handlers may remove themselves or this object
  auto keepAlive = shared_from_this();
  for (auto& r : snapshot) {
    if (r.entry->active) r.entry->fn(event);
  }
}

void DisplayObject::notifyRemovedFromStage() {
  auto snapshot = removedHandlers;
  for (auto& r : snapshot) {
    if (r.entry->active) r.entry->fn();
  }
}

}  // namespace display
