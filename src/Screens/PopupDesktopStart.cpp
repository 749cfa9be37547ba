#include "Screens/PopupDesktopStart.h"

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"
#include "Manager/SoundManager.h"
#include "Module/MenuParts.h"

PopupDesktopStart::PopupDesktopStart(std::function<void()> callbackFn)
    : gd(GameData::getInstance()), sounds(SoundManager::getInstance()), callback(std::move(callbackFn)) {
  name = "PopupDesktopStart";
  const unsigned art = AssetsManager::DESKTOP_START_RACE_VET;
  bgImage = std::make_shared<display::Image>(MenuParts::texture(art, 4));
  addChild(bgImage);
  // Unticked whatever the setting: the notice only shows while the setting is on.
  checkBox = std::make_shared<display::FrameSprite>(MenuParts::faces(art, {1, 2}));
  checkBox->name = "checkBox";
  checkBox->x = CHECK_BOX_AT.x;
  checkBox->y = CHECK_BOX_AT.y;
  checkBox->setFrame(UNTICKED);
  addChild(checkBox);
  btnContinue = MenuParts::button(*this, "btnContinue", MenuParts::texture(art, 3), CONTINUE_AT);
  continueHandler = MenuParts::onRelease(*btnContinue, [this] { continueTouch(); });
  checkHandler = MenuParts::onRelease(*checkBox, [this] { checkTouch(); });
}

void PopupDesktopStart::continueTouch() {
  // The notice is done with: nothing of it reacts again, also while it is being taken away.
  MenuParts::dropHandler(*btnContinue, continueHandler);
  MenuParts::dropHandler(*checkBox, checkHandler);
  // The callback clears the scene, this notice with it.
  if (auto run = callback) run();
}

void PopupDesktopStart::checkTouch() {
  sounds.playSound(SoundManager::SOUND_UI_CLICK);
  // Kept in memory only; the next save of the store (normally the game over's) writes it.
  if (checkBox->currentFrame() == UNTICKED) {
    checkBox->setFrame(TICKED);
    gd.showDesktopStart = false;
  } else {
    checkBox->setFrame(UNTICKED);
    gd.showDesktopStart = true;
  }
}
