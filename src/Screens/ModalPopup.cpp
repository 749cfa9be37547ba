/*
 * Popups are found by walking the display tree depth first, so no separate list of open ones has
 * to be kept in step.
 */
#include "Screens/ModalPopup.h"

namespace {
void collect(const display::DisplayObject& node, std::vector<const ModalPopup*>& out) {
  // A popup goes in before its children, so one nested inside it counts as being above it.
  if (const auto* popup = dynamic_cast<const ModalPopup*>(&node)) out.push_back(popup);
  if (const auto* container = dynamic_cast<const display::Container*>(&node)) {
    for (const auto& child : container->getChildren()) collect(*child, out);
  }
}
}  // namespace

display::DisplayObject* ModalPopup::hitTest(display::Point inParent) {
  if (!visible || !touchable) return nullptr;
  if (display::DisplayObject* hit = Container::hitTest(inParent)) return hit;
  return this;
}

std::vector<const ModalPopup*> ModalPopup::openUnder(const display::Container& root) {
  std::vector<const ModalPopup*> found;
  // The root itself is not tested, and popups that are not visible are listed too.
  for (const auto& child : root.getChildren()) collect(*child, found);
  return found;
}

ModalPopup* ModalPopup::topmostUnder(display::Container& root) {
  std::vector<const ModalPopup*> open = openUnder(root);
  // The tree is the caller's and not const: the const view was only for the walk.
  return open.empty() ? nullptr : const_cast<ModalPopup*>(open.back());
}
