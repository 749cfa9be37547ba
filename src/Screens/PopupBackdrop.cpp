#include "Screens/PopupBackdrop.h"

#include <algorithm>

#include "GameMain/StateSink.h"
#include "Manager/AssetsManager.h"
#include "Module/MenuParts.h"
#include "Screens/ModalPopup.h"

namespace {
// Whether the object and all its ancestors up to root are shown.
bool shownUpTo(const display::DisplayObject& object, const display::Container& root) {
  for (const display::DisplayObject* node = &object; node && node != &root; node = node->parent()) {
    if (!node->visible) return false;
  }
  return true;
}

// The transform from the object's own space to root's.
display::Transform toRoot(const display::DisplayObject& object, const display::Container& root) {
  display::Transform transform;
  for (const display::DisplayObject* node = &object; node && node != &root; node = node->parent()) {
    transform = node->localTransform().then(transform);
  }
  return transform;
}
}  // namespace

PopupBackdrop::PopupBackdrop(display::Container& rootContainer)
    : root(rootContainer),
      dim(std::make_shared<display::Image>(MenuParts::texture(AssetsManager::RUN_EFFECTS_VET, AssetsManager::FX_DIM))) {
  dim->name = "popupBackdrop";
  dim->touchable = false;
  handler = root.addEnterFrame([this] { follow(); });
}

PopupBackdrop::~PopupBackdrop() {
  root.removeHandler(handler);
  dim->removeFromParent();
}

const ModalPopup* PopupBackdrop::topmostShown(const display::Container& root) {
  // Listed in drawing order, so the last one shown is the one on top.
  const std::vector<const ModalPopup*> open = ModalPopup::openUnder(root);
  auto top = std::find_if(open.rbegin(), open.rend(),
                          [&root](const ModalPopup* popup) { return shownUpTo(*popup, root); });
  return top == open.rend() ? nullptr : *top;
}

void PopupBackdrop::follow() {
  const ModalPopup* top = topmostShown(root);
  under = top;
  if (!top) {
    dim->removeFromParent();
    return;
  }
  placeUnder(*top);
}

void PopupBackdrop::trace(StateSink& line) const {
  if (!under || !dim->parent()) return;
  line.putObject("backdrop", [this](StateSink& state) {
    state.put("under", under->popupName());
    state.put("alpha", dim->alpha);
  });
}

void PopupBackdrop::placeUnder(const ModalPopup& popup) {
  display::Container* host = popup.parent();
  const int popupIndex = host->getChildIndex(&popup);
  const int ownIndex = host->getChildIndex(dim.get());
  if (ownIndex < 0 || ownIndex + 1 != popupIndex) {
    dim->removeFromParent();
    host->addChildAt(dim, static_cast<std::size_t>(host->getChildIndex(&popup)));
  }
  // The whole canvas, whatever the host's own place and scale.
  const display::Transform hostToRoot = toRoot(*host, root);
  if (hostToRoot.sx == 0 || hostToRoot.sy == 0 || dim->localBounds().isEmpty()) return;
  const display::Point corner = hostToRoot.applyInverse({0, 0});
  dim->x = corner.x;
  dim->y = corner.y;
  dim->setWidth(CANVAS_WIDTH / hostToRoot.sx);
  dim->setHeight(CANVAS_HEIGHT / hostToRoot.sy);

  // A popup that is only partly on the canvas, sliding in, brings the dim in with it.
  const display::Transform popupToRoot = toRoot(popup, root);
  const display::Rect box = popup.localBounds();
  const float left = popupToRoot.tx + box.x * popupToRoot.sx;
  const float right = left + box.width * popupToRoot.sx;
  const float shown = std::clamp(std::min(right, CANVAS_WIDTH) - std::max(left, 0.0f), 0.0f, CANVAS_WIDTH);
  const float share = box.width > 0 && right > left ? std::min(1.0f, shown / (right - left)) : 1.0f;
  dim->alpha = DIM_ALPHA * popup.alpha * share;
}
