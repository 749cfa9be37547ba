/*
 * Runs the game-over show as a count of frames. The constructor only builds the picture, labels,
 * badge and buttons; update resets the show and hooks animate to the frame event. From then on
 * animate moves the popup and raises the shown points, until it hands over to record, which stores
 * the result in GameData and unhooks animate. The two buttons do nothing but call the owner back,
 * so leaving the screen is the owner's work.
 */
#include "Screens/Popup.h"

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"
#include "Manager/SoundManager.h"
#include "Module/MenuParts.h"

Popup::Popup(std::function<void()> playCallBackFn, std::function<void()> backCallbackFn)
    : gd(GameData::getInstance()),
      am(AssetsManager::getInstance()),
      sounds(SoundManager::getInstance()),
      playCallBack(std::move(playCallBackFn)),
      backCallback(std::move(backCallbackFn)) {
  name = "Popup";
  const unsigned art = AssetsManager::BG_POPUP_VET;
  bgImage = std::make_shared<display::Image>(MenuParts::texture(art, 0));
  addChild(bgImage);
  btnPlay = MenuParts::button(*this, "btnPlay", MenuParts::texture(art, 2), PLAY_AT);
  btnBack = MenuParts::button(*this, "btnBack", MenuParts::texture(art, 1), BACK_AT);
  // Both labels are placed by their centres: here x is 400 - 420 / 2 = 190 and y is 165 - 64 / 2 =
  // 133.
  currentPointsLabel = MenuParts::label(SCORE_CENTRE_X - SCORE_BOX_WIDTH / 2, SCORE_CENTRE_Y - SCORE_BOX_HEIGHT / 2,
                                        SCORE_BOX_WIDTH, SCORE_BOX_HEIGHT, std::to_string(gd.currentPoints), SCORE_SIZE,
                                        display::HAlign::CENTER, display::VAlign::CENTER, MenuParts::TEXT_WHITE);
  currentPointsLabel->name = "currentPointsLabel";
  currentPointsLabel->touchable = false;
  addChild(currentPointsLabel);
  bestPointsLabel = MenuParts::label(BEST_CENTRE_X - BEST_BOX_WIDTH / 2, BEST_CENTRE_Y - BEST_BOX_HEIGHT / 2,
                                     BEST_BOX_WIDTH, BEST_BOX_HEIGHT, std::to_string(gd.getScore(0).score), BEST_SIZE);
  bestPointsLabel->name = "bestPointsLabel";
  bestPointsLabel->touchable = false;
  addChild(bestPointsLabel);
  newBestBadge = std::make_shared<PopBadge>(MenuParts::texture(AssetsManager::NEW_BEST_VET, 0), NEW_BEST_CENTRE);
  newBestBadge->name = "newBestBadge";
  addChild(newBestBadge);
  // Added once for the popup's whole life; update does not touch them, so they serve each later
  // show too.
  MenuParts::onRelease(*btnPlay, [this] { playTouch(); });
  MenuParts::onRelease(*btnBack, [this] { backTouch(); });
}

void Popup::update() {
  currentPointsLabel->setText("0");
  // The best from before this run: the run is recorded only at the end of the show.
  bestBefore = gd.getScore(0).score;
  bestPointsLabel->setText(std::to_string(bestBefore));
  newBestBadge->hide();
  timeCount = 0;
  countScorre = 0;
  x = CANVAS_WIDTH;
  // A show that is still running has its handler here. Left in place, it would make animate run
  // twice a frame and the show go at double speed.
  MenuParts::dropHandler(*this, animateHandler);
  animateHandler = addEnterFrame([this] { animate(); });
}

void Popup::animate() {
  ++timeCount;
  // On a canvas 800 wide, x is 750 on frame 41 and reaches 0 on frame 56, ahead of the sound on
  // frame 60.
  if (timeCount > SLIDE_AFTER) x -= SLIDE_STEP;
  if (timeCount == SCORE_SOUND_FRAME) sounds.playSound(SoundManager::SOUND_SCORRE);
  const unsigned points = gd.currentPoints;
  if (timeCount > COUNT_AFTER) {
    if (countScorre < points) {
      // Whole-number division: 1000 points climb by 40 a frame from frame 63 and arrive on frame
      // 87. 1010 points also climb by 40, pass the goal at 1040 on frame 88, and the branch below
      // sets 1010 on the next frame. Under 25 points the step is 0, and the label stays at 0 until
      // record writes the total.
      countScorre += points / COUNT_DIVISOR;
      currentPointsLabel->setText(std::to_string(countScorre));
    } else if (countScorre > points) {
      countScorre = points;
      currentPointsLabel->setText(std::to_string(countScorre));
    }
  }
  // A popup as wide as the canvas comes to rest at x 0.
  const float rest = width() - CANVAS_WIDTH;
  if (x < rest) x = rest;
  // First true on frame 91. record drops the frame handler, so this happens once per show.
  if (timeCount > RECORD_AFTER) record();
}

void Popup::record() {
  Score run;
  run.score = gd.currentPoints;
  run.charId = gd.charSelected;
  // A selection beyond the end of the list is recorded with level 0 instead of reading past it;
  // the pet below is treated the same way.
  run.charLvl = gd.charSelected < gd.charsData.size() ? gd.charsData[gd.charSelected].getLevel() : 0;
  run.petId = gd.petSelected;
  run.petLvl = gd.petSelected < gd.petsData.size() ? gd.petsData[gd.petSelected].getLevel() : 0;
  run.setDate(Score::today());
  // The best label keeps the old best; the badge beside it says this run beat it.
  if (gd.currentPoints > bestBefore) newBestBadge->popIn();
  // The badge test above compares with bestBefore, taken in update, so it does not depend on what
  // storing the run does to the table.
  if (gd.setScore(run)) sounds.playSound(SoundManager::SOUND_BEST_SCORRE);
  if (gd.currentPoints > GIMLI_POINTS) gd.charsData[GameData::CHAR_GIMLI].setUnlock();
  if (gd.currentNP > ROBO_WALLET) gd.charsData[GameData::CHAR_ROBO].setUnlock();
  // Comes after the score and the unlocks, so that this save includes them.
  gd.saveNativeData();
  // Puts the exact total on the label, wherever the count had got to.
  currentPointsLabel->setText(std::to_string(gd.currentPoints));
  MenuParts::dropHandler(*this, animateHandler);
}

void Popup::playTouch() {
  // The callback takes this popup out of the scene; nothing of it is touched afterwards.
  if (auto run = playCallBack) run();
}

// As in playTouch, the callback is copied to a local first: the function object then outlives the
// member if the call destroys this popup.
void Popup::backTouch() {
  if (auto run = backCallback) run();
}

void Popup::trace(StateSink& out) const {
  out.put("x", x);
  out.put("timeCount", timeCount);
  out.put("countScorre", countScorre);
  out.put("label", currentPointsLabel->text());
  out.put("newBest", newBestBadge->visible);
}
