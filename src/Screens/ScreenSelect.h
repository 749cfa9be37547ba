#pragma once
#include <memory>
#include <string>
#include <vector>

#include "GameMain/Screen.h"
#include "Module/BestScoreHolder.h"
#include "Module/RankingHolder.h"
#include "Screens/PopupBackdrop.h"
#include "Screens/PopupConfig.h"
#include "Screens/PopupMessage.h"
#include "Screens/PopupSelectChar.h"
#include "Screens/PopupSendRanking.h"
#include "platform/display/Button.h"
#include "platform/display/Canvas.h"
#include "platform/display/Container.h"
#include "platform/display/FrameSprite.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"

// The hub: start a run, open the settings and the two pickers, and switch the panel between this
// device's best scores and the online leaderboard (signing in first when needed). It builds its tree
// under the root it is given and lives until the root switches to another screen.
class ScreenSelect : public Screen {
 public:
  static constexpr display::Point RUN_AT{556, 382};
  static constexpr display::Point CONFIG_AT{726, 6};
  static constexpr float TOGGLE_Y = 88;
  static constexpr std::size_t TOGGLE_SELECTED = 0;
  static constexpr std::size_t TOGGLE_NOT_SELECTED = 1;
  static constexpr float ROWS_TOP = 140;
  // Each row's bottom lip lies under the next row.
  static constexpr float ROW_LIP = 6;
  static constexpr std::size_t COMPLETE_ACCOUNT_LENGTH = 4;
  static constexpr float CANVAS_WIDTH = display::Canvas::WIDTH;
  static constexpr float CANVAS_HEIGHT = display::Canvas::HEIGHT;

  explicit ScreenSelect(display::Container& root);
  ~ScreenSelect() override;

  void popupNames(StateSink& names) const override;
  void trace(StateSink& line) const override;
  void traceHub(StateSink& hub) const;
  display::Container* focusScope() override;

  void setBestScore();
  void setRanking();
  void requestRanking();

 private:
  std::shared_ptr<display::FrameSprite> makeToggle(unsigned upIndex, unsigned downIndex, float x, const char* controlName,
                                                   std::size_t frame);
  void setCharButton();
  void setPetButton();
  void removeRows();
  std::size_t rowsInsertIndex() const;
  void watchSend();
  void sendBestScore();

  void playTouch();
  void showConfig();
  void showSelectChar();
  void showSelectPet();
  void showBestScore();
  void showRanking();
  // With the account known: sends the best score, or asks for the account when it is incomplete.
  void sendOrAskForAccount();

  void closeConfig();
  void closeChar();
  void closePet();
  void closeSendRankingPopup(bool sent);
  void loadRankingDone(bool success, const std::string& message = "");
  void closeMessagePopup();

  display::Container& sp;
  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::Button> btnRun;
  std::shared_ptr<display::Button> btnConfig;
  std::shared_ptr<display::FrameSprite> btnChar;
  std::shared_ptr<display::FrameSprite> btnPet;
  std::shared_ptr<display::FrameSprite> btnBestScore;
  std::shared_ptr<display::FrameSprite> btnRanking;
  std::vector<std::shared_ptr<BestScoreHolder>> bestScore;
  std::vector<std::shared_ptr<RankingHolder>> ranking;
  std::shared_ptr<display::TextField> NPLabel;
  std::shared_ptr<PopupConfig> configPopup;
  std::shared_ptr<PopupSelectChar> charPopup;
  std::shared_ptr<PopupSelectChar> petPopup;
  // Both are kept after they are taken away until the next one replaces them, as they are closed
  // from their own handlers.
  std::shared_ptr<PopupSendRanking> sendRankingPopup;
  std::shared_ptr<PopupMessage> messagePopup;
  // A send this hub started and has not yet seen end: once it has, the leaderboard is fetched.
  bool sendUnderWay = false;
  // A tap on the board is waiting for the password's read before it sends or asks for the account.
  bool accountDecisionWaiting = false;
  // Dims the hub under whichever popup is on top.
  std::unique_ptr<PopupBackdrop> backdrop;
  // Replies that arrive after the hub is gone find this expired.
  std::shared_ptr<ScreenSelect*> self;
};
