/*
 * Builds the hub under the given root and routes each control's release to a popup, to the run
 * screen or to the score panel. The two toggles double as the panel's state: the frame of
 * btnRanking tells late replies whether the leaderboard is still wanted. Panel rows are rebuilt
 * from GameData whenever a list is shown, and the two lists replace each other. Opening the
 * leaderboard may first wait for the account, then send the best score or ask for the account; a
 * per-frame check fetches the board once that send has ended. Replies from GameData reach the hub
 * through a weak pointer, so they may outlive it.
 */
#include "Screens/ScreenSelect.h"

#include "GameData/GameData.h"
#include "GameMain/GameMain.h"
#include "Manager/AssetsManager.h"
#include "Manager/MusicManager.h"
#include "Manager/SoundManager.h"
#include "Module/MenuParts.h"
#include "Screens/PopupUpgrade.h"
#include "util/TextLength.h"

namespace {

// The wallet's plaque on the background.
constexpr float WALLET_X = 552;
constexpr float WALLET_Y = 18;
constexpr float WALLET_WIDTH = 148;
constexpr float WALLET_HEIGHT = 38;
constexpr float WALLET_SIZE = 28;
// The hero and pet buttons stand on their podiums.
constexpr float HERO_CENTRE_X = 548;
constexpr float PET_CENTRE_X = 716;
constexpr float PODIUM_TOP = 318;

// Centres the button on centreX and rests its bottom edge on PODIUM_TOP. A button 100 wide and 150
// high at centre 548 gets x = 548 - 50 = 498 and y = 318 - 150 = 168. The place is worked out
// once, from the size at the time of the call; a later change of face does not move the button.
void standOn(display::DisplayObject& button, float centreX) {
  button.x = centreX - button.width() / 2;
  button.y = PODIUM_TOP - button.height();
}

// The hero button's faces are not in the order of the hero identifiers.
std::size_t charButtonFrame(unsigned charSelected) {
  switch (charSelected) {
    case GameData::CHAR_ROBO: return 1;
    case GameData::CHAR_GIMLI: return 2;
    case GameData::CHAR_VELMA: return 3;
    // Any other identifier falls back to the first face, so the result is a frame from 0 to 3
    // whatever was saved.
    default: return 0;
  }
}

}  // namespace

// self is the only lasting owner of the pointer to this hub. Callbacks given to GameData keep a
// weak_ptr to it and lock it before use, so the pointer expires together with the hub.
ScreenSelect::ScreenSelect(display::Container& root) : sp(root), self(std::make_shared<ScreenSelect*>(this)) {
  GameData& data = GameData::getInstance();
  AssetsManager& assets = AssetsManager::getInstance();
  const unsigned art = AssetsManager::BG_SELECT_CHAR_VET;

  // These three popups are made once and kept for the hub's whole life; opening and closing only
  // adds them to the root and removes them. The flag tells the shared picker class whether it
  // serves the hero (true) or the pet (false).
  configPopup = std::make_shared<PopupConfig>([this] { closeConfig(); });
  charPopup = std::make_shared<PopupSelectChar>(true, [this] { closeChar(); });
  petPopup = std::make_shared<PopupSelectChar>(false, [this] { closePet(); });
  backdrop = std::make_unique<PopupBackdrop>(sp);

  bgImage = std::make_shared<display::Image>(MenuParts::texture(art, 0));
  bgImage->name = "bgImage";
  sp.addChild(bgImage);
  btnRun = MenuParts::button(sp, "btnRun", MenuParts::texture(art, 2), RUN_AT);
  btnConfig = MenuParts::button(sp, "btnConfig", MenuParts::texture(art, 1), CONFIG_AT);
  btnChar = std::make_shared<display::FrameSprite>(assets.getTextureVector(AssetsManager::BTN_SELECT_CHAR_VET));
  btnChar->name = "btnChar";
  standOn(*btnChar, HERO_CENTRE_X);
  setCharButton();
  sp.addChild(btnChar);
  btnPet = std::make_shared<display::FrameSprite>(assets.getTextureVector(AssetsManager::BTN_SELECT_PET_VET));
  btnPet->name = "btnPet";
  standOn(*btnPet, PET_CENTRE_X);
  setPetButton();
  sp.addChild(btnPet);
  btnBestScore = makeToggle(3, 4, 6, "btnBestScore", TOGGLE_SELECTED);
  btnRanking = makeToggle(5, 6, 214, "btnRanking", TOGGLE_NOT_SELECTED);
  NPLabel = std::make_shared<display::TextField>(WALLET_WIDTH, WALLET_HEIGHT, std::to_string(data.currentNP),
                                                 MenuParts::BITMAP_FONT, WALLET_SIZE, MenuParts::TEXT_WHITE);
  NPLabel->name = "NPLabel";
  NPLabel->x = WALLET_X;
  NPLabel->y = WALLET_Y;
  // The wallet label is not in the tree yet, so the first rows go in at the end of the child list
  // and the label added next lands above them.
  setBestScore();
  sp.addChild(NPLabel);

  MusicManager& music = MusicManager::getInstance();
  if (!music.isPlaying()) music.playMusic(MusicManager::MUSIC_START);

  MenuParts::onRelease(*btnRun, [this] { playTouch(); });
  MenuParts::onRelease(*btnConfig, [this] { showConfig(); });
  MenuParts::onRelease(*btnChar, [this] { showSelectChar(); });
  MenuParts::onRelease(*btnPet, [this] { showSelectPet(); });
  MenuParts::onRelease(*btnBestScore, [this] { showBestScore(); });
  MenuParts::onRelease(*btnRanking, [this] { showRanking(); });
  // Runs the send check on each frame for as long as the background image is there.
  bgImage->addEnterFrame([this] { watchSend(); });
  // A session on defaults because another program held the save file says so once, on the hub.
  if (data.takeStoreLockedNotice()) {
    // No ranking was requested here: a result of false simply takes the path that shows the text
    // in a message popup.
    loadRankingDone(false, GameData::MSG_STORE_LOCKED);
  } else if (std::optional<std::string> notice = data.takeStoreKeepingNotice()) {
    // A browser that keeps nothing says so once too, the first time the hub is shown after it is known.
    loadRankingDone(false, *notice);
  }
}

ScreenSelect::~ScreenSelect() = default;

std::shared_ptr<display::FrameSprite> ScreenSelect::makeToggle(unsigned upIndex, unsigned downIndex, float x,
                                                               const char* controlName, std::size_t frame) {
  auto toggle = std::make_shared<display::FrameSprite>(MenuParts::faces(AssetsManager::BG_SELECT_CHAR_VET, {upIndex, downIndex}));
  toggle->name = controlName;
  toggle->x = x;
  toggle->y = TOGGLE_Y;
  toggle->setFrame(frame);
  sp.addChild(toggle);
  return toggle;
}

void ScreenSelect::setCharButton() { btnChar->setFrame(charButtonFrame(GameData::getInstance().charSelected)); }

void ScreenSelect::setPetButton() {
  // The one pet shows the one face.
  btnPet->setFrame(0);
}

std::size_t ScreenSelect::rowsInsertIndex() const {
  // Rows lie under the wallet label and under any popup that is shown.
  const int label = sp.getChildIndex(NPLabel.get());
  // Inserting at the label's own index pushes the label up by one, so successive rows keep their
  // order. With the label at 7, the first row takes 7 and the label moves to 8, where the second
  // row then goes.
  return label >= 0 ? static_cast<std::size_t>(label) : sp.numChildren();
}

// Both lists share one place on the screen, so both are emptied whichever is about to be shown.
// Rows leave the tree before the vectors let go of them.
void ScreenSelect::removeRows() {
  for (auto& row : bestScore) sp.removeChild(row.get());
  for (auto& row : ranking) sp.removeChild(row.get());
  bestScore.clear();
  ranking.clear();
}

void ScreenSelect::setBestScore() {
  removeRows();
  float top = ROWS_TOP;
  for (const Score& entry : GameData::getInstance().getScoreVet()) {
    // A zero score makes no row and leaves no gap, because top moves on only for rows that are
    // built.
    if (entry.score == 0) continue;
    auto row = std::make_shared<BestScoreHolder>(entry);
    row->x = 0;
    row->y = top;
    // Overlaps neighbours by the lip: with rows 50 high, the tops are 140, 184 and 228.
    top += row->rowHeight() - ROW_LIP;
    sp.addChildAt(row, rowsInsertIndex());
    bestScore.push_back(std::move(row));
  }
}

void ScreenSelect::setRanking() {
  removeRows();
  float top = ROWS_TOP;
  for (const Ranking& entry : GameData::getInstance().ranking) {
    auto row = std::make_shared<RankingHolder>(entry);
    row->x = 0;
    row->y = top;
    top += row->rowHeight() - ROW_LIP;
    sp.addChildAt(row, rowsInsertIndex());
    ranking.push_back(std::move(row));
  }
}

void ScreenSelect::requestRanking() {
  GameData& data = GameData::getInstance();
  // A call during another request is dropped, not queued.
  if (data.requestInProgress) return;
  std::weak_ptr<ScreenSelect*> alive = self;
  data.loadRankingData([alive](bool success, const std::string& message) {
    if (auto hub = alive.lock()) (*hub)->loadRankingDone(success, message);
  });
}

void ScreenSelect::sendBestScore() {
  GameData::getInstance().sendNewRankingData();
  // Arms watchSend, which waits for requestInProgress to clear before it acts.
  sendUnderWay = true;
}

void ScreenSelect::watchSend() {
  // A send reports no completion; once the hub's send is no longer under way and the score has
  // reached the board, the board is fetched for the leaderboard panel.
  GameData& data = GameData::getInstance();
  if (!sendUnderWay || data.requestInProgress) return;
  // Cleared before the fetch, so one send leads to at most one fetch. A send that did not reach
  // the board ends here without any.
  sendUnderWay = false;
  if (data.rankingSended && btnRanking->currentFrame() == TOGGLE_SELECTED) requestRanking();
}

void ScreenSelect::playTouch() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  MusicManager::getInstance().stopMusic();
  // The run screen lays its own backdrop on the same root.
  backdrop.reset();
  // Kept last: the hub lives only until the root switches screens, so its members must not be used
  // after this call.
  if (GameMain* root = GameMain::getInstance()) root->changeScreen(GameMain::SCREEN_PLAY_GAME);
}

void ScreenSelect::showConfig() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  sp.addChild(configPopup);
  // The popup object is reused, so init runs on every opening, after the popup has joined the
  // tree. The two pickers follow the same order.
  configPopup->init();
}

void ScreenSelect::showSelectChar() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  sp.addChild(charPopup);
  charPopup->init();
}

void ScreenSelect::showSelectPet() {
  SoundManager::getInstance().playSound(SoundManager::SOUND_UI_CLICK);
  sp.addChild(petPopup);
  petPopup->init();
}

void ScreenSelect::showBestScore() {
  btnBestScore->setFrame(TOGGLE_SELECTED);
  btnRanking->setFrame(TOGGLE_NOT_SELECTED);
  setBestScore();
}

void ScreenSelect::showRanking() {
  // The toggles change before anything is requested, because the replies check btnRanking to
  // decide whether to show the board.
  btnRanking->setFrame(TOGGLE_SELECTED);
  btnBestScore->setFrame(TOGGLE_NOT_SELECTED);
  GameData& data = GameData::getInstance();
  if (data.rankingSended) {
    // The best score is on the board already: show the board.
    requestRanking();
    return;
  }
  // Waiting for the password helps only if the other two fields are long enough. With a nick of 3
  // units the account is incomplete whatever the password is, so the decision is made at once.
  const bool idAndNick = TextLength::units16(data.userId) >= COMPLETE_ACCOUNT_LENGTH &&
                         TextLength::units16(data.userNick) >= COMPLETE_ACCOUNT_LENGTH;
  if (idAndNick && !data.accountKnown()) {
    // Only the password is still on its way from protected storage: decide once it has arrived, so
    // the hub answers the same whether the keyring was quick or slow (the frames go on meanwhile).
    if (accountDecisionWaiting) return;
    // Set before the callback is registered, so a callback that ran at once would still leave it
    // false. Further taps meanwhile register no second callback.
    accountDecisionWaiting = true;
    std::weak_ptr<ScreenSelect*> alive = self;
    data.whenAccountKnown([alive] {
      if (auto owner = alive.lock()) {
        (*owner)->accountDecisionWaiting = false;
        (*owner)->sendOrAskForAccount();
      }
    });
    return;
  }
  sendOrAskForAccount();
}

void ScreenSelect::sendOrAskForAccount() {
  GameData& data = GameData::getInstance();
  const bool completeAccount = TextLength::units16(data.userId) >= COMPLETE_ACCOUNT_LENGTH &&
                               TextLength::units16(data.userNick) >= COMPLETE_ACCOUNT_LENGTH &&
                               TextLength::units16(data.userPass) >= COMPLETE_ACCOUNT_LENGTH;
  // A complete account sends without asking. Otherwise the account is asked for only when the
  // first stored score is above zero.
  if (completeAccount) {
    sendBestScore();
  } else if (data.getScore(0).score > 0) {
    sendRankingPopup = std::make_shared<PopupSendRanking>([this](bool sent) { closeSendRankingPopup(sent); });
    sendRankingPopup->x = CANVAS_WIDTH / 2 - sendRankingPopup->width() / 2;
    sendRankingPopup->y = CANVAS_HEIGHT / 2 - sendRankingPopup->height() / 2;
    sp.addChild(sendRankingPopup);
  }
}

void ScreenSelect::closeConfig() { sp.removeChild(configPopup.get()); }

// The picker can change both the chosen hero and the wallet, so after saving, the button's face
// and the balance are read afresh from GameData.
void ScreenSelect::closeChar() {
  GameData& data = GameData::getInstance();
  data.saveNativeData();
  sp.removeChild(charPopup.get());
  setCharButton();
  NPLabel->setText(std::to_string(data.currentNP));
}

void ScreenSelect::closePet() {
  GameData& data = GameData::getInstance();
  data.saveNativeData();
  sp.removeChild(petPopup.get());
  setPetButton();
  NPLabel->setText(std::to_string(data.currentNP));
}

// After a send the board is not fetched here, since watchSend does that when the request ends.
// Without one, the board is fetched now if the player still has it selected.
void ScreenSelect::closeSendRankingPopup(bool sent) {
  if (sent) {
    sendBestScore();
  } else if (btnRanking->currentFrame() == TOGGLE_SELECTED) {
    requestRanking();
  }
  if (sendRankingPopup) {
    sp.removeChild(sendRankingPopup.get());
    sendRankingPopup->dispose();
  }
}

void ScreenSelect::loadRankingDone(bool success, const std::string& message) {
  if (success) {
    // A board that arrives after the player went back to the best scores waits for the next visit.
    if (btnRanking->currentFrame() == TOGGLE_SELECTED) setRanking();
    return;
  }
  // A new message replaces the one before it, so the hub shows one message popup at a time.
  // Failures are shown whichever list is selected.
  if (messagePopup) sp.removeChild(messagePopup.get());
  messagePopup = std::make_shared<PopupMessage>(message, [this] { closeMessagePopup(); });
  messagePopup->x = CANVAS_WIDTH / 2 - messagePopup->width() / 2;
  messagePopup->y = CANVAS_HEIGHT / 2 - messagePopup->height() / 2;
  sp.addChild(messagePopup);
}

void ScreenSelect::closeMessagePopup() {
  if (messagePopup) sp.removeChild(messagePopup.get());
}

// While a popup is open, focus is confined to the topmost one; otherwise it covers the whole hub.
display::Container* ScreenSelect::focusScope() {
  ModalPopup* top = ModalPopup::topmostUnder(sp);
  return top ? static_cast<display::Container*>(top) : &sp;
}

void ScreenSelect::popupNames(StateSink& names) const {
  for (const ModalPopup* popup : ModalPopup::openUnder(sp)) names.add(popup->popupName());
}

void ScreenSelect::trace(StateSink& line) const {
  const std::vector<const ModalPopup*> open = ModalPopup::openUnder(sp);
  // Walks the open popups from the end of the list and stops at the first message, so a single
  // text is reported even if several were open.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (const auto* message = dynamic_cast<const PopupMessage*>(*it)) {
      line.put("message", message->getText());
      break;
    }
  }
  line.putObject("select", [this](StateSink& hub) { traceHub(hub); });
  if (backdrop) backdrop->trace(line);
  // Whether UPGRADE can act, while an upgrade popup is open: a key of its own, beside the popup's.
  for (const ModalPopup* popup : open) {
    if (const auto* upgrade = dynamic_cast<const PopupUpgrade*>(popup)) {
      line.put("btnUpgradeEnabled", upgrade->canUpgrade());
    }
  }
}

void ScreenSelect::traceHub(StateSink& hub) const {
  hub.put("btnChar", btnChar->currentFrame());
  hub.put("btnPet", btnPet->currentFrame());
  hub.put("btnBestScore", btnBestScore->currentFrame());
  hub.put("btnRanking", btnRanking->currentFrame());
  hub.put("NPLabel", NPLabel->text());
  // At most one of the two row lists has entries, as removeRows empties both before either is
  // filled.
  hub.putList("bestScore", [this](StateSink& rows) {
    for (const auto& row : bestScore) {
      rows.addObject([&row](StateSink& entry) {
        entry.put("x", row->x);
        entry.put("y", row->y);
        entry.put("name", row->nameText());
        entry.put("score", row->pointsText());
        entry.put("date", row->dateText());
        entry.put("face", row->faceFrame());
      });
    }
  });
  hub.putList("ranking", [this](StateSink& rows) {
    for (const auto& row : ranking) {
      rows.addObject([&row](StateSink& entry) {
        entry.put("x", row->x);
        entry.put("y", row->y);
        entry.put("ranking", row->placeText());
        entry.put("nick", row->nickText());
        entry.put("score", row->pointsText());
        entry.put("face", row->faceFrame());
      });
    }
  });
  const std::pair<const char*, const ModalPopup*> shown[] = {
      {"configPopup", configPopup.get()}, {"charPopup", charPopup.get()}, {"petPopup", petPopup.get()}};
  for (const auto& [key, popup] : shown) {
    // These popups exist even while closed, so the parent, not a null check, tells whether one is
    // shown.
    if (popup->parent() != &sp) continue;
    // The init-capture copies the pointer under a new name, since C++17 lambdas cannot capture a
    // structured binding directly.
    hub.putObject(key, [open = popup](StateSink& state) { open->trace(state); });
  }
}
