#pragma once
#include <memory>

#include "platform/HostPage.h"
#include "platform/display/TextFieldMirror.h"

namespace platform {

// The game's page (web/page): input elements for the overlay's fields, the start image taken away
// once the first screen is up, and the page's hidden and shown events passed to the game.
class WebHostPage final : public HostPage {
 public:
  WebHostPage();
  ~WebHostPage() override;

  void follow(display::Stage& stage) override;
  void setForegroundHandler(ForegroundHandler handler) override;
  // From the page's script (quib_page_foreground).
  void foregroundChanged(bool foreground);
  static WebHostPage* current();

 private:
  display::TextFieldMirror fields;
  ForegroundHandler foregroundHandler;
  bool firstScreenTold = false;
};

}  // namespace platform
