/*
 * Declares the inner node of the display tree, which passes drawing, hit tests, disposal and stage
 * notices on to its children.
 */
#pragma once
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace display {

// A display object that holds children, drawn in index order (later children on top).
class Container : public DisplayObject {
 public:
  ~Container() override;

  // Takes the child away from any previous parent first; null and the container itself are
  // ignored.
  void addChild(DisplayObjectPtr child);
  void addChildAt(DisplayObjectPtr child, std::size_t index);
  void removeChild(DisplayObject* child);
  void removeChildren();
  std::size_t numChildren() const { return children.size(); }
  DisplayObject* getChildAt(std::size_t index) const { return index < children.size() ? children[index].get() : nullptr; }
  // The reference is to the live list, so adding or removing children while iterating over it
  // invalidates the iteration.
  const std::vector<DisplayObjectPtr>& getChildren() const { return children; }
  // Gives -1 when the object is not a direct child.
  int getChildIndex(const DisplayObject* child) const;

  Rect localBounds() const override;
  DisplayObject* hitTest(Point inParent) override;
  void dispose() override;
  void notifyRemovedFromStage() override;

 protected:
  void renderSelf(RenderQueue& queue, const Transform& transform, float alpha) const override;
  void forEachChild(const std::function<void(DisplayObject&)>& fn) override;

 private:
  void adopt(const DisplayObjectPtr& child);
  std::vector<DisplayObjectPtr> children;
};

using ContainerPtr = std::shared_ptr<Container>;

}  // namespace display
