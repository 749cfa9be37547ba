#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Events.h"
#include "platform/display/Geometry.h"

namespace display {

class Container;
class Stage;
class RenderQueue;

// A node of the scene graph: position, scale, pivot, alpha, visibility, a name, and its handlers.
class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  virtual ~DisplayObject();

  std::string name;
  float x = 0;
  float y = 0;
  float scaleX = 1;
  float scaleY = 1;
  float pivotX = 0;
  float pivotY = 0;
  float alpha = 1;
  bool visible = true;
  bool touchable = true;

  Container* parent() const { return parentContainer; }
  Stage* stage() const;
  bool isOnStage() const { return stage() != nullptr; }
  void removeFromParent();

  // Bounds in the object's own space, before its scale.
  virtual Rect localBounds() const { return {}; }
  float width() const;
  float height() const;
  void setWidth(float w);
  void setHeight(float h);

  // The transform from this object's space to its parent's.
  Transform localTransform() const { return {x - pivotX * scaleX, y - pivotY * scaleY, scaleX, scaleY}; }
  Transform globalTransform() const;
  Point globalToLocal(Point global) const;

  // The topmost visible, touchable object under a point given in this object's parent space.
  virtual DisplayObject* hitTest(Point inParent);

  virtual void render(RenderQueue& queue, const Transform& parentTransform, float parentAlpha) const;

  HandlerId addEnterFrame(FrameHandler handler);
  HandlerId addTouch(TouchHandler handler);
  HandlerId addRemovedFromStage(RemovedHandler handler);
  void removeHandler(HandlerId id);
  void removeAllHandlers();
  bool hasTouchHandlers() const;

  // Drops every handler of this object and its descendants and removes the children: nothing of it
  // acts again.
  virtual void dispose();

  // Drawing between rule steps. Positions change only at rule steps; a frame presented between two of
  // them draws every object at its position blended from the previous step toward the latest one. An
  // object new since the last step, or one that moved farther than anything scrolls in a step (placed
  // anew, wrapped round, snapped), is drawn where it is.
  static constexpr float MAX_BLENDED_STEP = 30.5f;
  // Remembers every position in this subtree as the previous step's.
  void rememberStepPositions();
  // Moves every object of this subtree to its blended position (fraction 0: the previous step, 1: the
  // latest) and records where each was, for restoreStepPositions.
  struct SavedPosition {
    DisplayObject* object;
    float x;
    float y;
  };
  void blendStepPositions(float fraction, std::vector<SavedPosition>& saved);
  static void restoreStepPositions(const std::vector<SavedPosition>& saved);
  // Whether something in this subtree is drawn moving between the two latest steps.
  bool movesBetweenSteps() const;
  // Forgets the previous step's position (the object was just added somewhere).
  void forgetStepPosition() { stepKnown = false; }

  // Called by the stage during dispatch.
  void collectFrameHandlers(std::vector<std::pair<std::shared_ptr<DisplayObject>, HandlerPtr<FrameHandler>>>& out);
  void deliverTouch(const TouchEvent& event);
  virtual void notifyRemovedFromStage();
  virtual void onTouchPhase(TouchPhase) {}

 protected:
  friend class Container;
  virtual void renderSelf(RenderQueue&, const Transform&, float) const {}
  virtual void forEachChild(const std::function<void(DisplayObject&)>&) {}
  void forEachChildConst(const std::function<void(const DisplayObject&)>& fn) const {
    const_cast<DisplayObject*>(this)->forEachChild([&fn](DisplayObject& child) { fn(child); });
  }

 private:
  template <typename Fn>
  struct Registered {
    HandlerId id;
    HandlerPtr<Fn> entry;
  };
  bool blendsThisStep() const;
  Container* parentContainer = nullptr;
  float stepX = 0;
  float stepY = 0;
  bool stepKnown = false;
  std::vector<Registered<FrameHandler>> frameHandlers;
  std::vector<Registered<TouchHandler>> touchHandlers;
  std::vector<Registered<RemovedHandler>> removedHandlers;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace display
