/*
 * Builds a row of cards, one per entry of the hero or pet list, and acts as the hub between them
 * and the popups they open. A card's id is its index in that list and travels through the
 * callbacks to say which entry is meant. Upgrade and message popups are added as children on top
 * of the cards and are taken away again by their own callbacks. init has to be called for each
 * opening; the close button and the cards both leave through closePopup, which ends in outDone.
 */
#include "Screens/PopupSelectChar.h"

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"
#include "Manager/SoundManager.h"
#include "Module/MenuParts.h"

PopupSelectChar::PopupSelectChar(bool isChar, std::function<void()> callback)
    : typeChar(isChar), closeCallback(std::move(callback)) {
  name = "PopupSelectChar";
  GameData& data = GameData::getInstance();
  bgImage = std::make_shared<display::Image>(MenuParts::texture(AssetsManager::CHAR_SELECT_POPUP_VET, 0));
  addChild(bgImage);
  btnClose = MenuParts::button(*this, "btnClose", MenuParts::texture(AssetsManager::CHAR_SELECT_POPUP_VET, 1), {CLOSE_X, CLOSE_Y});

  const display::TexturePtr cardPicture = MenuParts::texture(AssetsManager::CHAR_SELECT_POPUP_VET, 2);
  // Without a picture the width counts as 0, so that a null texture is not read.
  const float cardWidth = cardPicture ? static_cast<float>(cardPicture->width()) : 0;
  const std::size_t count = typeChar ? data.charsData.size() : data.petsData.size();
  for (unsigned id = 0; id < count; ++id) {
    // These callbacks hold a bare pointer to this popup, so a card must not call them once the
    // popup is gone.
    auto card = std::make_shared<CharSelectHolder>(
        typeChar, id, [this] { closePopup(); }, [this](unsigned which) { upgradePopupCall(which); },
        [this](unsigned which) { unlockPopupCall(which); });
    // The step is the picture's width less the overlap. With a picture 160 wide, id 2 would stand
    // at 20 + 2 * 155 = 330.
    card->x = FIRST_CARD_X + static_cast<float>(id) * (cardWidth - CARD_OVERLAP);
    card->y = CARD_Y;
    addChild(card);
    charHolder.push_back(std::move(card));
  }
  // Measured with all cards in and before any popup lies on top; unlockPopupCall centres its
  // message by this rectangle.
  recordInitRect();
}

void PopupSelectChar::init() {
  startEnter();
  // Covers an init that comes before outDone has dropped the old handler, which would otherwise
  // stay beside the new one and close twice per press.
  MenuParts::dropHandler(*btnClose, closeHandler);
  closeHandler = MenuParts::onRelease(*btnClose, [this] { closeTouch(); });
}

void PopupSelectChar::closeTouch() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  closePopup();
}

void PopupSelectChar::closePopup() {
  GameData::getInstance().saveNativeData();
  startOut();
}

void PopupSelectChar::outDone() {
  MenuParts::dropHandler(*btnClose, closeHandler);
  // Called through a copy, as the owner may release this popup, and the member with it, during the
  // call.
  if (auto callback = closeCallback) callback();
}

void PopupSelectChar::upgradePopupCall(unsigned id) {
  // An earlier upgrade popup has to leave the display first: replacing the pointer alone would not
  // take it out of the child list.
  if (upgradePopup) upgradePopup->removeFromParent();
  upgradePopup = std::make_shared<PopupUpgrade>(typeChar, id, [this](unsigned which) { closeUpgrade(which); });
  upgradePopup->x = CANVAS_CENTRE_X - upgradePopup->width() / 2;
  upgradePopup->y = CANVAS_CENTRE_Y - upgradePopup->height() / 2;
  addChild(upgradePopup);
}

void PopupSelectChar::closeUpgrade(unsigned id) {
  // Only the card whose id was upgraded is refreshed; an id that no card has changes nothing.
  for (auto& card : charHolder) {
    if (card->getCharId() == id) card->upgradeStatus();
  }
  if (upgradePopup) upgradePopup->removeFromParent();
}

void PopupSelectChar::unlockPopupCall(unsigned id) {
  GameData& data = GameData::getInstance();
  std::string message;
  // The id is checked against the list in use. One beyond its end leaves the message empty, and
  // the popup still opens.
  if (typeChar && id < data.charsData.size()) message = data.charsData[id].getUnlockMessage();
  if (!typeChar && id < data.petsData.size()) message = data.petsData[id].getUnlockMessage();
  if (textPopup) textPopup->removeFromParent();
  textPopup = std::make_shared<PopupMessage>(message, [this] { closePopupText(); });
  // Centred on this popup's own recorded size, unlike the upgrade popup, which goes by the canvas
  // centre.
  textPopup->x = initRect.width / 2 - textPopup->width() / 2;
  textPopup->y = initRect.height / 2 - textPopup->height() / 2;
  addChild(textPopup);
}

void PopupSelectChar::closePopupText() {
  if (!textPopup) return;
  textPopup->removeFromParent();
  textPopup->dispose();
}

void PopupSelectChar::trace(StateSink& out) const {
  out.put("typeChar", typeChar);
  out.put("timeCount", timeCount);
  out.put("alpha", alpha);
  out.putList("cards", [this](StateSink& cards) {
    for (const auto& card : charHolder) {
      cards.addObject([&card](StateSink& entry) {
        entry.put("charId", card->getCharId());
        entry.put("locked", card->showsLocked());
        entry.put("upgradeBar", card->levelShown());
        entry.put("preview", card->preview().currentFrame());
      });
    }
  });
  // The pointer outlives the closing, so being set does not mean being open; having this popup as
  // parent does.
  if (upgradePopup && upgradePopup->parent() == this) {
    out.putObject("upgradePopup", [this](StateSink& upgrade) { upgradePopup->trace(upgrade); });
  }
}
