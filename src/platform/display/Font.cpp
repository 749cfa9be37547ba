/*
 * Keeps one program-wide font registry, created on first use; find lends a pointer the registry
 * still owns.
 */
#include "platform/display/Font.h"

namespace display {

FontRegistry& FontRegistry::get() {
  static FontRegistry registry;
  return registry;
}

Font* FontRegistry::find(const std::string& faceName) const {
  auto it = fonts.find(faceName);
  return it == fonts.end() ? nullptr : it->second.get();
}

}  // namespace display
