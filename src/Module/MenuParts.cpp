/*
 * Static helpers that look textures up in AssetsManager and build labels and buttons. A missing
 * texture travels on as null: texture() returns it and faces() skips it. Handler ids are the
 * callers' to keep, with 0 meaning that none is registered.
 */
#include "Module/MenuParts.h"

#include "Manager/AssetsManager.h"

display::TexturePtr MenuParts::texture(unsigned vectorId, std::size_t index) {
  display::TextureVectorPtr all = AssetsManager::getInstance().getTextureVector(vectorId);
  if (!all || index >= all->size()) return nullptr;
  return (*all)[index];
}

display::TextureVectorPtr MenuParts::faces(unsigned vectorId, std::initializer_list<std::size_t> indices) {
  auto picked = std::make_shared<display::TextureVector>();
  for (std::size_t index : indices) {
    // Skipping closes the gap, so a position in the result can differ from the one asked for: {2,
    // 9, 4} with no entry 9 gives two faces, and entry 4 sits at index 1.
    if (display::TexturePtr face = texture(vectorId, index)) picked->push_back(std::move(face));
  }
  return picked;
}

std::shared_ptr<display::TextField> MenuParts::label(float x, float y, float width, float height, std::string text,
                                                     float size, display::HAlign align, display::VAlign verticalAlign,
                                                     std::uint32_t rgb) {
  auto field = std::make_shared<display::TextField>(width, height, std::move(text), VECTOR_FONT, size, rgb);
  field->x = x;
  field->y = y;
  field->hAlign = align;
  field->vAlign = verticalAlign;
  return field;
}

std::shared_ptr<display::Button> MenuParts::button(display::Container& parent, const char* name, display::TexturePtr up,
                                                   display::Point at, display::TexturePtr pressed) {
  auto control = pressed ? std::make_shared<display::Button>(std::move(up), std::move(pressed))
                         : std::make_shared<display::Button>(std::move(up));
  control->name = name;
  control->x = at.x;
  control->y = at.y;
  parent.addChild(control);
  return control;
}

display::HandlerId MenuParts::onRelease(display::DisplayObject& control, std::function<void()> action) {
  return control.addTouch([action = std::move(action)](const display::TouchEvent& event) {
    if (event.phase == display::TouchPhase::ENDED) action();
  });
}

void MenuParts::dropHandler(display::DisplayObject& control, display::HandlerId& id) {
  if (id == 0) return;
  control.removeHandler(id);
  // Clearing the caller's variable makes a second call a no-op and lets 0 be read as no running
  // handler.
  id = 0;
}
