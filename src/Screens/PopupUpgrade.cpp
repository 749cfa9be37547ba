/*
 * Sells levels to one hero or pet, working directly on the records in GameData. The constructor
 * builds the display, and showLevel then fills it from the current level, price and wallet. A
 * press on the upgrade button goes through canUpgrade, takes the price, raises the level and calls
 * showLevel again, so the display follows each purchase. Closing hands the id back through the
 * callback.
 */
#include "Screens/PopupUpgrade.h"

#include <string>

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"
#include "Manager/SoundManager.h"
#include "Module/MenuParts.h"

namespace {
// The white slots of the background that hold the wallet and the price, by their centres.
constexpr float SLOT_CENTRE_X = 311;
constexpr float WALLET_CENTRE_Y = 83;
constexpr float COST_CENTRE_Y = 137;
constexpr float SLOT_WIDTH = 150;
constexpr float SLOT_HEIGHT = 32;
}  // namespace

PopupUpgrade::PopupUpgrade(bool isChar, unsigned id, std::function<void(unsigned)> callback)
    : typeChar(isChar), charId(id), closeCallback(std::move(callback)) {
  name = "PopupUpgrade";
  bgImage = std::make_shared<display::Image>(MenuParts::texture(AssetsManager::UPGRADE_POPUP_VET, 0));
  addChild(bgImage);
  upgradeBar = std::make_shared<display::FrameSprite>(MenuParts::faces(AssetsManager::CHAR_SELECT_POPUP_VET, {3, 4, 5, 6, 7}));
  upgradeBar->name = "upgradeBar";
  upgradeBar->x = UPGRADE_BAR_AT.x;
  upgradeBar->y = UPGRADE_BAR_AT.y;
  addChild(upgradeBar);
  btnBack = MenuParts::button(*this, "btnBack", MenuParts::texture(AssetsManager::UPGRADE_POPUP_VET, 1), BACK_AT);
  btnUpgrade = MenuParts::button(*this, "btnUpgrade", MenuParts::texture(AssetsManager::UPGRADE_POPUP_VET, UPGRADE_FACE), UPGRADE_AT);
  // Labels are placed by their top left corner, so half the slot size comes off its centre: 311 -
  // 75 = 236 across and 83 - 16 = 67 down.
  myNPLabel = MenuParts::label(SLOT_CENTRE_X - SLOT_WIDTH / 2, WALLET_CENTRE_Y - SLOT_HEIGHT / 2, SLOT_WIDTH, SLOT_HEIGHT,
                               "", LABEL_SIZE);
  addChild(myNPLabel);
  nextLevelNPLabel = MenuParts::label(SLOT_CENTRE_X - SLOT_WIDTH / 2, COST_CENTRE_Y - SLOT_HEIGHT / 2, SLOT_WIDTH,
                                      SLOT_HEIGHT, "", LABEL_SIZE);
  addChild(nextLevelNPLabel);
  // Must follow the creation of the bar, both labels and the upgrade button, since it uses them
  // all.
  showLevel();

  MenuParts::onRelease(*btnBack, [this] { close(); });
  MenuParts::onRelease(*btnUpgrade, [this] { upgrade(); });
}

// An id past the end of its list reads as level 0 instead of indexing outside the vector.
unsigned PopupUpgrade::level() const {
  GameData& data = GameData::getInstance();
  if (typeChar) return charId < data.charsData.size() ? data.charsData[charId].getLevel() : 0;
  return charId < data.petsData.size() ? data.petsData[charId].getLevel() : 0;
}

unsigned PopupUpgrade::nextLevelNP() const {
  GameData& data = GameData::getInstance();
  if (typeChar) return charId < data.charsData.size() ? data.charsData[charId].getNextLevelNP() : 0;
  return charId < data.petsData.size() ? data.petsData[charId].getNextLevelNP() : 0;
}

unsigned PopupUpgrade::maxLevel() const { return typeChar ? CharData::MAX_LEVEL : PetData::MAX_LEVEL; }

void PopupUpgrade::incLevel() {
  GameData& data = GameData::getInstance();
  if (typeChar && charId < data.charsData.size()) data.charsData[charId].incLevel();
  if (!typeChar && charId < data.petsData.size()) data.petsData[charId].incLevel();
}

bool PopupUpgrade::canUpgrade() const {
  // A wallet equal to the price is enough: 50 against a price of 50 passes and leaves 0.
  return level() < maxLevel() && GameData::getInstance().currentNP >= nextLevelNP();
}

void PopupUpgrade::showLevel() {
  // The level serves as the frame index without an offset, so the faces listed in the constructor
  // must stay in level order.
  upgradeBar->setFrame(level());
  myNPLabel->setText(std::to_string(GameData::getInstance().currentNP));
  nextLevelNPLabel->setText(level() < maxLevel() ? std::to_string(nextLevelNP()) : MAX_TEXT);
  btnUpgrade->enabled = canUpgrade();
  btnUpgrade->setFaces(MenuParts::texture(AssetsManager::UPGRADE_POPUP_VET,
                                          btnUpgrade->enabled ? UPGRADE_FACE : UPGRADE_DISABLED_FACE));
}

void PopupUpgrade::close() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  // The picker removes this popup in the callback: nothing of it is touched afterwards.
  auto callback = closeCallback;
  // Copied along with the callback, because destroying the popup would destroy both members while
  // the call still runs.
  unsigned id = charId;
  if (callback) callback(id);
}

void PopupUpgrade::upgrade() {
  GameData& data = GameData::getInstance();
  // Read before incLevel, after which nextLevelNP would answer for the new level.
  const unsigned cost = nextLevelNP();
  if (!canUpgrade()) return;
  data.currentNP -= cost;
  incLevel();
  showLevel();
  SoundManager::getInstance().playSound(SoundManager::SOUND_QUIB_POWER_COMPLETE);
}

void PopupUpgrade::trace(StateSink& out) const {
  out.put("upgradeBar", upgradeBar->currentFrame());
  out.put("myNPLabel", myNPLabel->text());
  out.put("nextLevelNPLabel", nextLevelNPLabel->text());
}
