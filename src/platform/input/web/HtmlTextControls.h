#pragma once
#include "platform/display/TextFieldMirror.h"

namespace input {

// The overlay's text fields as input elements of the page (web/shell/text-fields.js).
class HtmlTextControls final : public display::TextControls {
 public:
  void show(int control, const Look& look) override;
  void hide(int control) override;
  void destroy(int control) override;
  void setText(int control, const std::string& text) override;
  void setFocus(int control, bool focused) override;
  Report takeReport() override;
};

}  // namespace input
