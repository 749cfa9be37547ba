#pragma once
#include <functional>
#include <memory>

#include "Module/CharStand.h"
#include "platform/display/Button.h"
#include "platform/display/Container.h"
#include "platform/display/FrameSprite.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"

// One card of the picker. Unlocked: preview, name, motto, level bar (which opens the upgrade popup)
// and a select button. Locked: a locked preview and an unlock button that only explains the rule.
class CharSelectHolder : public display::Container {
 public:
  // The preview's feet on the card's ground line.
  static constexpr float STAND_X = 96;
  static constexpr float STAND_Y = 160;
  static constexpr display::Point UPGRADE_BAR_AT{10, 252};
  // The select and the unlock button share one place: a card shows one of them.
  static constexpr display::Point ACTION_BUTTON_AT{12, 300};

  CharSelectHolder(bool typeChar, unsigned charId, std::function<void()> selectCallback,
                   std::function<void(unsigned)> upgradeCallback, std::function<void(unsigned)> unlockCall);

  void setCharLocked();
  void setCharUnlocked();
  // Shows the unlocked face again, with the level bar at the current level.
  void upgradeStatus();

  unsigned getCharId() const { return charId; }
  bool showsLocked() const { return locked; }
  std::size_t levelShown() const { return upgradeBar->currentFrame(); }
  const CharStand& preview() const { return *charStand; }

 private:
  void selectTouch();
  void upgradeTouch();
  void unlockTouch();
  bool recordLocked() const;
  unsigned recordLevel() const;

  bool typeChar;
  unsigned charId;
  bool locked = false;
  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::FrameSprite> upgradeBar;
  std::shared_ptr<display::TextField> nameLabel;
  std::shared_ptr<display::TextField> lemaLabel;
  std::shared_ptr<display::Button> btnSelect;
  std::shared_ptr<display::Button> btnUnlock;
  std::shared_ptr<CharStand> charStand;
  std::function<void()> selectCallback;
  std::function<void(unsigned)> upgradeCallback;
  std::function<void(unsigned)> unlockCall;
  display::HandlerId selectHandler = 0;
  display::HandlerId upgradeHandler = 0;
  display::HandlerId unlockHandler = 0;
};
