#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/display/Button.h"
#include "platform/display/Container.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Geometry.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"

// What every menu is built from: textures picked out of the catalogue's vectors, labels in the
// menus' look, and controls that act when a touch that began on them is released.
class MenuParts {
 public:
  // Dark text on the light rows, slots and cards.
  static constexpr std::uint32_t TEXT_DARK = 0x2a2140;
  static constexpr std::uint32_t TEXT_WHITE = 0xffffff;
  static constexpr const char* VECTOR_FONT = "ObelixPro";
  static constexpr const char* BITMAP_FONT = "bitFont";

  // Entry `index` of a texture vector; nothing when the vector or the entry is missing.
  static display::TexturePtr texture(unsigned vectorId, std::size_t index);
  // A new vector of the given entries, in the order given (missing ones are left out).
  static display::TextureVectorPtr faces(unsigned vectorId, std::initializer_list<std::size_t> indices);

  // A label in the vector font whose box is placed at (x, y).
  static std::shared_ptr<display::TextField> label(float x, float y, float width, float height, std::string text,
                                                   float size, display::HAlign align = display::HAlign::CENTER,
                                                   display::VAlign verticalAlign = display::VAlign::CENTER,
                                                   std::uint32_t rgb = TEXT_DARK);

  // A control of the menus: a button with its up face (and a pressed face, when the art has one),
  // carrying its name for scripts and tests, placed at `at` and added to the parent.
  static std::shared_ptr<display::Button> button(display::Container& parent, const char* name, display::TexturePtr up,
                                                 display::Point at, display::TexturePtr pressed = nullptr);

  // Runs the action when a touch that began on the object ends.
  static display::HandlerId onRelease(display::DisplayObject& control, std::function<void()> action);
  // Removes the handler with that id (when set) and sets the id to 0.
  static void dropHandler(display::DisplayObject& control, display::HandlerId& id);
};
