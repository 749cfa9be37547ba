#include "Screens/PopupMessage.h"

#include "Manager/AssetsManager.h"
#include "Module/MenuParts.h"

PopupMessage::PopupMessage(std::string message, std::function<void()> callback) : callBack(std::move(callback)) {
  name = "PopupMessage";
  bgImage = std::make_shared<display::Image>(MenuParts::texture(AssetsManager::UPGRADE_POPUP_VET, 3));
  addChild(bgImage);
  const float width = bgImage->width();
  text = MenuParts::label(TEXT_INSET_X, TEXT_TOP, width - 2 * TEXT_INSET_X, TEXT_HEIGHT, std::move(message), TEXT_SIZE);
  text->wrap = true;
  addChild(text);
  btnOk = MenuParts::button(*this, "btnOk", MenuParts::texture(AssetsManager::UPGRADE_POPUP_VET, 4), {0, OK_TOP});
  // Centred once its face gives it a width.
  btnOk->x = (width - btnOk->width()) / 2;
  MenuParts::onRelease(*btnOk, [this] { close(); });
}

void PopupMessage::close() {
  // The callback may drop this popup: nothing of it is touched afterwards.
  if (auto run = callBack) run();
}
