/*
 * Builds all parts of a picker card once, then shows one of two sets of them by emptying the
 * container and adding the parts that belong to the state. The constructor picks the first state
 * from the game data, and later calls can switch it. Taps end in callbacks handed in by the owner,
 * which receive the id where they need it; a selection is written to the game data first.
 */
#include "Module/CharSelectHolder.h"

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"
#include "Manager/SoundManager.h"
#include "Module/MenuParts.h"

CharSelectHolder::CharSelectHolder(bool isChar, unsigned id, std::function<void()> onSelect,
                                   std::function<void(unsigned)> onUpgrade, std::function<void(unsigned)> onUnlock)
    : typeChar(isChar), charId(id), selectCallback(std::move(onSelect)), upgradeCallback(std::move(onUpgrade)),
      unlockCall(std::move(onUnlock)) {
  GameData& data = GameData::getInstance();
  const unsigned id0 = AssetsManager::CHAR_SELECT_POPUP_VET;
  bgImage = std::make_shared<display::Image>(MenuParts::texture(id0, 2));
  upgradeBar = std::make_shared<display::FrameSprite>(MenuParts::faces(id0, {3, 4, 5, 6, 7}));
  upgradeBar->name = "upgradeBar";
  upgradeBar->x = UPGRADE_BAR_AT.x;
  upgradeBar->y = UPGRADE_BAR_AT.y;

  std::string heroName, motto;
  // The id indexes charsData or petsData depending on typeChar, so the same number can mean a hero
  // or a pet. Outside the list both texts stay empty. They are read here once; switching the
  // card's state later does not refresh them.
  if (typeChar && charId < data.charsData.size()) {
    heroName = data.charsData[charId].getName();
    motto = data.charsData[charId].getLema();
  } else if (!typeChar && charId < data.petsData.size()) {
    heroName = data.petsData[charId].getName();
    motto = data.petsData[charId].getLema();
  }
  nameLabel = MenuParts::label(12, 182, 168, 28, heroName, 20);
  lemaLabel = MenuParts::label(12, 212, 168, 36, motto, 12);
  lemaLabel->wrap = true;

  btnSelect = std::make_shared<display::Button>(MenuParts::texture(id0, 8));
  btnSelect->name = "btnSelect";
  btnSelect->x = ACTION_BUTTON_AT.x;
  btnSelect->y = ACTION_BUTTON_AT.y;
  btnUnlock = std::make_shared<display::Button>(MenuParts::texture(id0, 9));
  btnUnlock->name = "btnUnlock";
  btnUnlock->x = ACTION_BUTTON_AT.x;
  btnUnlock->y = ACTION_BUTTON_AT.y;

  charStand = std::make_shared<CharStand>();
  charStand->x = STAND_X;
  charStand->y = STAND_Y;

  // Until one of these calls runs, no part has been added to the card and no tap handler is set.
  if (recordLocked()) {
    setCharLocked();
  } else {
    setCharUnlocked();
  }
}

// An id outside its list counts as not locked, and recordLevel gives it level 0.
bool CharSelectHolder::recordLocked() const {
  GameData& data = GameData::getInstance();
  if (typeChar) return charId < data.charsData.size() && data.charsData[charId].getLocked();
  return charId < data.petsData.size() && data.petsData[charId].getLocked();
}

unsigned CharSelectHolder::recordLevel() const {
  GameData& data = GameData::getInstance();
  if (typeChar) return charId < data.charsData.size() ? data.charsData[charId].getLevel() : 0;
  return charId < data.petsData.size() ? data.petsData[charId].getLevel() : 0;
}

void CharSelectHolder::setCharLocked() {
  locked = true;
  // Emptying the card first lets this run from either state: the select button, level bar and
  // labels go, and the parts added below stack from the background up.
  removeChildren();
  addChild(bgImage);
  charStand->setChar(typeChar, charId, true);
  addChild(charStand);
  addChild(btnUnlock);
  // The old handler is dropped before a new one is registered, so calling this twice does not make
  // one tap fire twice.
  MenuParts::dropHandler(*btnUnlock, unlockHandler);
  unlockHandler = MenuParts::onRelease(*btnUnlock, [this] { unlockTouch(); });
}

void CharSelectHolder::setCharUnlocked() {
  locked = false;
  removeChildren();
  addChild(bgImage);
  charStand->setChar(typeChar, charId, false);
  addChild(charStand);
  // The level is the frame index, read again on each call: level 2 shows the third picture listed
  // for the bar, number 5.
  upgradeBar->setFrame(recordLevel());
  addChild(upgradeBar);
  addChild(lemaLabel);
  addChild(nameLabel);
  addChild(btnSelect);
  MenuParts::dropHandler(*btnSelect, selectHandler);
  selectHandler = MenuParts::onRelease(*btnSelect, [this] { selectTouch(); });
  MenuParts::dropHandler(*upgradeBar, upgradeHandler);
  upgradeHandler = MenuParts::onRelease(*upgradeBar, [this] { upgradeTouch(); });
}

void CharSelectHolder::upgradeStatus() { setCharUnlocked(); }

void CharSelectHolder::selectTouch() {
  GameData& data = GameData::getInstance();
  if (typeChar) {
    // The choice is stored before selectCallback runs, so the callback already finds the new
    // selection in the game data.
    data.charSelected = charId;
  } else {
    data.petSelected = charId;
  }
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  if (selectCallback) selectCallback();
}

void CharSelectHolder::upgradeTouch() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  if (upgradeCallback) upgradeCallback(charId);
}

void CharSelectHolder::unlockTouch() {
  // The card stays locked here; the owner learns the id and decides what follows.
  if (unlockCall) unlockCall(charId);
}
