#pragma once
#include <functional>
#include <memory>

#include "Screens/ModalPopup.h"
#include "platform/display/Button.h"
#include "platform/display/FrameSprite.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"

// Spends QuibPowa on the next level of one hero (typeChar true) or pet. It saves nothing: the picker
// saves when it closes.
class PopupUpgrade : public ModalPopup {
 public:
  static constexpr display::Point BACK_AT{44, 222};
  static constexpr display::Point UPGRADE_AT{204, 222};
  static constexpr display::Point UPGRADE_BAR_AT{124, 170};
  static inline const std::string MAX_TEXT = "MAX";
  static constexpr float LABEL_SIZE = 24;
  // Faces of UPGRADE among the popup's textures: the one that acts, and the one shown while it cannot.
  static constexpr unsigned UPGRADE_FACE = 2;
  static constexpr unsigned UPGRADE_DISABLED_FACE = 5;

  PopupUpgrade(bool typeChar, unsigned charId, std::function<void(unsigned)> closeCallback);

  std::string_view popupName() const override { return "PopupUpgrade"; }
  display::DisplayObject* closeControl() override { return btnBack.get(); }
  void trace(StateSink& out) const override;

  // Whether UPGRADE can act now: a level left to buy and a wallet that pays for it. When it cannot, the
  // button shows its disabled face (and still does nothing, silently).
  bool canUpgrade() const;

 private:
  void close();
  void upgrade();
  void showLevel();
  unsigned level() const;
  unsigned nextLevelNP() const;
  unsigned maxLevel() const;
  void incLevel();

  bool typeChar;
  unsigned charId;
  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::FrameSprite> upgradeBar;
  std::shared_ptr<display::Button> btnBack;
  std::shared_ptr<display::Button> btnUpgrade;
  std::shared_ptr<display::TextField> myNPLabel;
  std::shared_ptr<display::TextField> nextLevelNPLabel;
  std::function<void(unsigned)> closeCallback;
};
