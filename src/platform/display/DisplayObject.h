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

  // Called by the stage during dispatch.
  void collectFrameHandlers(std::vector<std::pair<std::shared_ptr<DisplayObject>, HandlerPtr<FrameHandler>>>& out);
  void deliverTouch(const TouchEvent& event);
  virtual void notifyRemovedFromStage();
  virtual void onTouchPhase(TouchPhase) {}

 protected:
  friend class Container;
  virtual void renderSelf(RenderQueue&, const Transform&, float) const {}
  virtual void forEachChild(const std::function<void(DisplayObject&)>&) {}

 private:
  template <typename Fn>
  struct Registered {
    HandlerId id;
    HandlerPtr<Fn> entry;
  };
  Container* parentContainer = nullptr;
  std::vector<Registered<FrameHandler>> frameHandlers;
  std::vector<Registered<TouchHandler>> touchHandlers;
  std::vector<Registered<RemovedHandler>> removedHandlers;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace display
