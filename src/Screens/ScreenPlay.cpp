#include "Screens/ScreenPlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GameData/GameData.h"
#include "GameMain/GameMain.h"
#include "GameMain/Main.h"
#include "Manager/AssetsManager.h"
#include "Manager/MusicManager.h"
#include "Manager/SoundManager.h"
#include "Module/MenuParts.h"
#include "Objects/RunRules.h"
#include "platform/Platform.h"
#include "util/RunCostMeter.h"

ScreenPlay::ScreenPlay(display::Container& root)
    : gm(GameMain::getInstance()),
      gd(GameData::getInstance()),
      music(MusicManager::getInstance()),
      sounds(SoundManager::getInstance()),
      am(AssetsManager::getInstance()),
      sp(root),
      main(Main::instance) {
  hero = std::make_unique<CharObject>(gd);
  hero->setAnimation(CharObject::ANI_STAND);
  pet = std::make_shared<PetObject>(gd);
  pet->setAnimation(PetObject::ANI_STAND);

  st = std::make_unique<StageManager>();
  st->addCharacter(*hero, pet);
  st->initStage();
  // Under the hero, so it glows around the sprite whether the sprite blinks or not.
  powerAura = std::make_shared<PowerAura>();
  st->getCharLayer()->addChildAt(powerAura, 0);
  stageSky = std::make_shared<StageSky>(*st, gd);
  backdrop = std::make_unique<PopupBackdrop>(sp);

  buildHud();
  popup = std::make_shared<Popup>([this] { reStart(); }, [this] { backToSelect(); });
  popup->y = (CANVAS_HEIGHT - popup->height()) / 2;
  pauseLayer = std::make_shared<PauseLayer>([this] { goOnFromPause(); });

  if (gd.showDesktopStart) {
    // Nothing else is on the screen and no music plays until the player continues.
    startNotice = std::make_shared<PopupDesktopStart>([this] { initGame(); });
    sp.addChild(startNotice);
  } else {
    initGame();
  }
}

ScreenPlay::~ScreenPlay() {
  removeInputAndLoop();
  stageSky->dispose();
}

void ScreenPlay::buildHud() {
  btnJump = std::make_shared<display::Button>(MenuParts::texture(AssetsManager::BTN_JUMP_VET, 0),
                                              MenuParts::texture(AssetsManager::BTN_JUMP_VET, 1));
  btnJump->name = "btnJump";
  btnJump->x = 0;
  btnJump->y = BUTTONS_TOP;
  btnSlice = std::make_shared<display::Button>(MenuParts::texture(AssetsManager::BTN_SLIDE_VET, 0),
                                               MenuParts::texture(AssetsManager::BTN_SLIDE_VET, 1));
  btnSlice->name = "btnSlice";
  btnSlice->x = CANVAS_WIDTH - btnSlice->width();
  btnSlice->y = BUTTONS_TOP;

  quibPowerBar = std::make_shared<display::FrameSprite>(am.getTextureVector(AssetsManager::QUIB_POWER_VET));
  quibPowerBar->name = "quibPowerBar";
  quibPowerBar->x = POWER_BAR_AT.x;
  quibPowerBar->y = POWER_BAR_AT.y;

  auto hpPart = [](std::size_t index, display::Point at, const char* partName) {
    auto image = std::make_shared<display::Image>(MenuParts::texture(AssetsManager::UI_HP_BAR_VET, index));
    image->name = partName;
    image->x = at.x;
    image->y = at.y;
    image->touchable = false;
    return image;
  };
  hpBarBg = hpPart(0, HP_BG_AT, "hpBarBg");
  hpBarBar = hpPart(3, HP_FILL_AT, "hpBarBar");
  hpBarLight = hpPart(1, HP_LIGHT_AT, "hpBarLight");
  hpBarHand = hpPart(2, HP_HAND_AT, "hpBarHand");
  hpBarBar->setWidth(HP_FILL_WIDTH);

  scoreImg = std::make_shared<display::Image>(MenuParts::texture(AssetsManager::UI_DATA_VET, 0));
  scoreImg->name = "scoreImg";
  scoreImg->x = SCORE_AT.x;
  scoreImg->y = SCORE_AT.y;
  scoreImg->touchable = false;
  scorePlate = std::make_shared<display::Image>(
      MenuParts::texture(AssetsManager::RUN_EFFECTS_VET, AssetsManager::FX_SCORE_PLATE));
  scorePlate->name = "scorePlate";
  scorePlate->x = SCORE_PLATE_AT.x;
  scorePlate->y = SCORE_PLATE_AT.y;
  scorePlate->touchable = false;

  pointsLabel = std::make_shared<display::TextField>(POINTS_WIDTH, POINTS_HEIGHT, "0", MenuParts::BITMAP_FONT,
                                                     POINTS_SIZE, MenuParts::TEXT_WHITE);
  pointsLabel->name = "pointsLabel";
  pointsLabel->x = POINTS_AT.x;
  pointsLabel->y = POINTS_AT.y;
  // Centred on the plate under the caption; a long score shrinks to fit rather than run off it.
  pointsLabel->hAlign = display::HAlign::CENTER;
  pointsLabel->inset = POINTS_INSET;
  pointsLabel->touchable = false;

  hpCrashFlash = std::make_shared<HudFlash>(
      MenuParts::texture(AssetsManager::RUN_EFFECTS_VET, AssetsManager::FX_CRASH_FLASH));
  hpCrashFlash->name = "hpCrashFlash";
  hpCrashFlash->x = HP_BG_AT.x;
  hpCrashFlash->y = HP_BG_AT.y;

  controlFade = std::make_unique<ControlFade>(
      std::initializer_list<std::shared_ptr<display::DisplayObject>>{btnJump, btnSlice});
}

void ScreenPlay::initGame() {
  // Takes the start notice away with everything else.
  sp.removeChildren();
  startNotice.reset();
  sp.addChild(stageSky);
  sp.addChild(st->getStageSp());
  for (const display::DisplayObjectPtr& part : std::initializer_list<display::DisplayObjectPtr>{
           btnJump, btnSlice, quibPowerBar, hpBarBg, hpBarBar, hpBarLight, hpBarHand, hpCrashFlash, scorePlate,
           scoreImg, pointsLabel}) {
    sp.addChild(part);
  }
  controlFade->restore();
  music.playMusic(MusicManager::MUSIC_STAGE_01, MUSIC_VOLUME);
  gd.currentPoints = 0;
  gd.gameSpeedMulti = 1;
  hero->currentAction = CharObject::ACTION_RUNNING;
  hero->setAnimation(CharObject::ANI_RUN);
  hero->currentHP = hero->getMaxHP();

  btnJump->addTouch([this](const display::TouchEvent& event) { jumpTouch(event); });
  btnSlice->addTouch([this](const display::TouchEvent& event) { slideTouch(event); });
  if (display::Stage* stage = sp.stage()) {
    keyStage = std::static_pointer_cast<display::Stage>(stage->shared_from_this());
    keyDownHandler = stage->addKeyHandler(&sp, [this](display::KeyEvent& event) {
      if (event.down) onKeyPressedDown(event);
    });
    keyUpHandler = stage->addKeyHandler(&sp, [this](display::KeyEvent& event) {
      if (!event.down) onKeyPressedUp(event);
    });
  }
  addMainLoop();
  gameStarted = true;
  // A run that begins while the window is away starts behind the layer rather than frozen unseen.
  if (main && main->pauseGame) showPause();
}

void ScreenPlay::addMainLoop() {
  if (mainLoopHandler) return;
  mainLoopHandler = sp.addEnterFrame([this] { mainLoop(); });
}

void ScreenPlay::removeInputAndLoop() {
  if (mainLoopHandler) sp.removeHandler(*mainLoopHandler);
  mainLoopHandler.reset();
  if (auto stage = keyStage.lock()) {
    if (keyDownHandler) stage->removeKeyHandler(*keyDownHandler);
    if (keyUpHandler) stage->removeKeyHandler(*keyUpHandler);
  }
  keyDownHandler.reset();
  keyUpHandler.reset();
}

bool ScreenPlay::isPlaying() const { return gameStarted && !(main && main->pauseGame); }

void ScreenPlay::mainLoop() {
  RunCostMeter::Sample cost(RunCostMeter::getInstance(), RunCostMeter::RUN_LOOP);
  checkElapsed();
  if (main && main->pauseGame) return;
  if (hero->alive) {
    checkGameOver();
    if (!hero->onGround) calcGravity();
    st->updateStage(-static_cast<double>(RunRules::GAME_SPEED) * gd.gameSpeedMulti * hero->getSpeedMulti() * elapsed);
    calcCollisions();
    updatePowerBarCalc();
    updateBarPowerUI();
    updateChar();
    updateAnimations();
  } else {
    // The stage stands still; the hero comes down and everything goes on animating.
    if (!hero->onGround) calcGravity();
    updateAnimations();
  }
  updateEffects();
}

void ScreenPlay::updateEffects() {
  powerAura->follow(*hero);
  hpCrashFlash->step();
  controlFade->step();
}

void ScreenPlay::playedByKeyOrPad() {
  // Touch screens have no keys to play by: there the buttons are the only controls.
  if (!gd.isMobile()) controlFade->fadeOut();
}

void ScreenPlay::checkElapsed() {
  // Every frame, also while paused or over, so the first frame after a pause measures one frame only.
  timePrevious = timeCurrent;
  timeCurrent = platform::Platform::get().clock().exactMillis();
  elapsed = (timeCurrent - timePrevious) * 0.001;
}

void ScreenPlay::checkGameOver() {
  if (!RunRules::isOver(hero->currentHP, hero->getFeetPoint().y, st->getGroundDead())) return;
  music.stopMusic();
  // The animation first: once the action is dead the hero takes no other animation.
  hero->setAnimation(CharObject::ANI_DEAD);
  hero->currentAction = CharObject::ACTION_DEAD;
  hero->alive = false;
  hero->getMC()->visible = true;
  hero->playSound(CharObject::SOUND_DEATH);
  sp.addChild(popup);
  popup->update();
}

void ScreenPlay::calcGravity() {
  RunRules::Body body{hero->getMC()->y, hero->currentSpeedY};
  RunRules::fall(body, hero->getGroundPoint().y, st->getGroundFlor(), st->getGroundDead(), hero->invicibleCount > 0,
                 hero->currentAction == CharObject::ACTION_DEAD);
  hero->currentSpeedY = body.speedY;
  hero->getMC()->y = body.spriteY;
}

void ScreenPlay::calcCollisions() {
  bool landed = false;
  bool picked = false;
  for (const ScrollBlockPtr& cell : st->getOnStageGround()) {
    const display::Point cellAt{cell->getMC()->x, cell->getMC()->y};
    if (!landed && cell->getGroundObj()) collideGround(*cell, cellAt, landed);
    const ItemObjectPtr& obstacle = cell->getObjObj();
    if (hero->alive && obstacle && obstacle->getIsAlive()) collideObstacle(*obstacle, cellAt);
    if (!picked && hero->alive) collideItems(*cell, cellAt, picked);
  }
}

void ScreenPlay::collideGround(const ScrollBlock& cell, display::Point cellAt, bool& landed) {
  const ItemObject& ground = *cell.getGroundObj();
  if (!ground.getIsPlataform() || ground.getBoundRect().empty()) {
    hero->onGround = false;
    return;
  }
  // Each rectangle sits on its own piece. Every piece but the one after a hole stands at its cell's
  // origin; that one stands a piece-width in, and so holds the hero where it is drawn.
  const display::Point pieceAt{cellAt.x + ground.x, cellAt.y + ground.y};
  const display::Point feet = hero->getFeetPoint();
  const BoundRect platform = RunRules::placed(pieceAt.x, pieceAt.y, ground.getBoundRect().front());
  if (!RunRules::lands(hero->currentSpeedY, feet.x, feet.y, platform)) {
    hero->onGround = false;
    return;
  }
  // The hero keeps the speed it landed with: it starts falling at once where the ground ends.
  hero->getMC()->y = RunRules::spriteYForFeet(st->getGroundFlor(), hero->getGroundPoint().y);
  hero->onGround = true;
  hero->doubleJumpAvalible = true;
  if (hero->currentAction == CharObject::ACTION_JUMP) {
    hero->currentAction = CharObject::ACTION_RUNNING;
    hero->setAnimation(CharObject::ANI_RUN);
    if (btnSlidePressed) startSlide();
  }
  landed = true;
}

void ScreenPlay::collideObstacle(ItemObject& obstacle, display::Point cellAt) {
  if (obstacle.getBoundRect().empty()) return;
  const BoundRect& obstacleRect = obstacle.getBoundRect().front();
  const display::Point obstacleAt{cellAt.x + obstacle.x, cellAt.y + obstacle.y};
  const BoundRect placedObstacle = RunRules::placed(obstacleAt.x, obstacleAt.y, obstacleRect);
  // The crash comes first: touching an obstacle in the frame the pet cuts it still hurts.
  if (RunRules::crashes(heroBody(), hero->invicibleCount, placedObstacle)) {
    hero->currentHP -= RunRules::CRASH_DAMAGE;
    hero->invicibleCount = RunRules::CRASH_INVINCIBLE;
    hero->playSound(CharObject::SOUND_CRASHED);
    hpCrashFlash->start();
  }
  const bool petWaiting = pet->currentAction == PetObject::ACTION_WAIT;
  const bool changesStage = obstacle.getType() == ItemObject::TYPE_CHANGE_STAGE;
  if (RunRules::strikes(petWaiting, changesStage, RunRules::placed(pet->x, pet->y, pet->getBoundRect()), placedObstacle)) {
    pet->setAction(PetObject::ACTION_ACTION);
    pet->setAnimation(PetObject::ANI_ACTION);
    obstacle.setAnimation(ItemObject::ANI_DEAD);
    obstacle.setIsAlive(false);
  }
}

void ScreenPlay::collideItems(const ScrollBlock& cell, display::Point cellAt, bool& picked) {
  const std::optional<BoundRect> body = heroBody();
  if (!body) return;
  // Every item of this cell counts; items of later cells wait for the next frame.
  for (const ItemObjectPtr& item : cell.getItemObjs()) {
    if (!item->getIsAlive() || item->getBoundRect().empty()) continue;
    const display::Point itemAt{cellAt.x + item->x, cellAt.y + item->y};
    if (!RunRules::picksUp(*body, RunRules::placed(itemAt.x, itemAt.y, item->getBoundRect().front()))) continue;
    item->setIsAlive(false);
    pickUp(*item);
    picked = true;
  }
}

std::optional<BoundRect> ScreenPlay::heroBody() const {
  const std::optional<BoundRect> rect = hero->getBoundRect();
  if (!rect) return std::nullopt;
  return RunRules::placed(hero->getMC()->x, hero->getMC()->y, *rect);
}

void ScreenPlay::pickUp(ItemObject& item) {
  switch (item.getType()) {
    case ItemObject::TYPE_POINT:
      gd.currentPoints += static_cast<unsigned>(item.getPower());
      item.setAnimation(ItemObject::ANI_DEAD);
      sounds.playSound(item.getPower() < HIGH_POINT_ITEM ? SoundManager::SOUND_PICK_ENERGY : SoundManager::SOUND_ITEM_3);
      break;
    case ItemObject::TYPE_QUIBPOWER:
      item.setAnimation(ItemObject::ANI_DEAD);
      ++hero->currentQuibs;
      ++gd.currentNP;
      if (hero->currentQuibs >= CharObject::MAX_QUIBS) {
        hero->quibPowaCount = static_cast<int>(hero->getQuibPowaTime());
        hero->invicibleCount =
            static_cast<unsigned>(std::lround(hero->getQuibPowaTime() * RunRules::POWER_INVINCIBLE_SHARE));
        hero->currentQuibs = 0;
        gd.currentPoints += RunRules::POWER_POINTS;
        sounds.playSound(SoundManager::SOUND_QUIB_POWER_COMPLETE);
      } else {
        gd.currentPoints += RunRules::QUIBPOWER_POINTS;
        sounds.playSound(SoundManager::SOUND_ITEM_NP);
      }
      break;
    case ItemObject::TYPE_HEALTH:
      item.setAnimation(ItemObject::ANI_DEAD);
      hero->currentHP = std::min(hero->currentHP + hero->getMaxHP() * item.getPower(), static_cast<double>(hero->getMaxHP()));
      sounds.playSound(SoundManager::SOUND_ITEM_HP);
      break;
    default:
      break;
  }
}

void ScreenPlay::updatePowerBarCalc() { quibPowerBar->setFrame(hero->currentQuibs); }

void ScreenPlay::updateBarPowerUI() {
  const double share = hero->currentHP < 0 ? 0 : hero->currentHP / hero->getMaxHP();
  hpBarBar->setWidth(static_cast<float>(share * HP_FILL_WIDTH));
  pointsLabel->setText(std::to_string(gd.currentPoints));
}

void ScreenPlay::updateChar() {
  hero->currentHP -= RunRules::HP_DRAIN * gd.gameSpeedMulti;
  if (hero->invicibleCount > 0) {
    --hero->invicibleCount;
    // A blink every frame that ends shown; a dead hero stays in sight.
    hero->getMC()->visible = !hero->alive || hero->invicibleCount % 2 == 0;
  }
  if (hero->quibPowaCount > 0) --hero->quibPowaCount;
}

void ScreenPlay::updateAnimations() {
  hero->updateAnimation();
  pet->updateAnimation();
  for (const ScrollBlockPtr& cell : st->getOnStageGround()) {
    for (const ItemObjectPtr& object : {cell->getGroundObj(), cell->getObjObj()}) {
      if (object && object->hasAnimations()) object->updateAnimation();
    }
    for (const ItemObjectPtr& item : cell->getItemObjs()) {
      if (item && item->hasAnimations()) item->updateAnimation();
    }
  }
}

void ScreenPlay::jump() {
  if (hero->currentAction == CharObject::ACTION_RUNNING) {
    hero->currentAction = CharObject::ACTION_JUMP;
    hero->currentSpeedY = -hero->getJumpPower();
    hero->setAnimation(CharObject::ANI_JUMP);
    hero->playSound(CharObject::SOUND_JUMP);
  } else if (hero->currentAction == CharObject::ACTION_JUMP && hero->doubleJumpAvalible) {
    hero->currentSpeedY = -hero->getJumpPower();
    hero->doubleJumpAvalible = false;
    hero->setAnimation(CharObject::ANI_DOUBLE_JUMP);
    hero->playSound(CharObject::SOUND_JUMP);
  }
}

void ScreenPlay::startSlide() {
  if (hero->currentAction != CharObject::ACTION_RUNNING) return;
  hero->setAnimation(CharObject::ANI_SLICE);
  hero->currentAction = CharObject::ACTION_SLICE;
  hero->playSound(CharObject::SOUND_SLIDE);
}

void ScreenPlay::endSlide() {
  if (hero->currentAction != CharObject::ACTION_SLICE) return;
  hero->currentAction = CharObject::ACTION_RUNNING;
  hero->setAnimation(CharObject::ANI_RUN);
}

void ScreenPlay::jumpTouch(const display::TouchEvent& event) {
  if (event.phase == display::TouchPhase::BEGAN) {
    controlFade->restore();
    jump();
  }
}

void ScreenPlay::slideTouch(const display::TouchEvent& event) {
  if (event.phase == display::TouchPhase::BEGAN) {
    controlFade->restore();
    btnSlidePressed = true;
    startSlide();
  } else {
    btnSlidePressed = false;
    endSlide();
  }
}

void ScreenPlay::onKeyPressedDown(display::KeyEvent& event) {
  if (isPauseShown()) {
    // The press that takes the layer away does nothing else; a held key's repeats are no press.
    if (!event.repeat) goOnFromPause();
    event.consumed = true;
    return;
  }
  // Repeats of a held key arrive as more presses, and each one counts.
  switch (event.key) {
    case display::Key::UP:
    case display::Key::SPACE:
    case display::Key::PAD_A:
    case display::Key::PAD_UP:
      playedByKeyOrPad();
      jump();
      break;
    case display::Key::DOWN:
    case display::Key::CONTROL:
    case display::Key::PAD_B:
    case display::Key::PAD_DOWN:
      playedByKeyOrPad();
      btnSlidePressed = true;
      startSlide();
      break;
    case display::Key::ESCAPE:
    case display::Key::P:
    case display::Key::PAD_START:
      if (!event.repeat && isRunUnderWay()) {
        showPause();
        event.consumed = true;
      }
      break;
    default:
      break;
  }
}

void ScreenPlay::onKeyPressedUp(display::KeyEvent& event) {
  // Releases reach the run also while it is paused, so nothing stays held that the player let go.
  switch (event.key) {
    case display::Key::DOWN:
    case display::Key::CONTROL:
    case display::Key::PAD_B:
    case display::Key::PAD_DOWN:
      btnSlidePressed = false;
      endSlide();
      break;
    default:
      break;
  }
}

bool ScreenPlay::isRunUnderWay() const {
  return gameStarted && hero->alive && !isGameOverShown() && !startNotice;
}

void ScreenPlay::showPause() {
  if (!isPauseShown()) {
    // Above the run; a popup opened later would come above it.
    sp.addChild(pauseLayer);
  }
  if (main && !main->pauseGame) main->pause();
}

void ScreenPlay::goOnFromPause() {
  sp.removeChild(pauseLayer.get());
  if (main) main->resume();
}

void ScreenPlay::focusLost() {
  if (isRunUnderWay()) showPause();
}

bool ScreenPlay::holdsPauseOnActivate() const {
  // On a phone the app's run goes on when the app comes back, as it always has; on the desktop a
  // window that gets the focus back, and in a browser a page shown again, do not throw the player
  // into the run: a tap on the pause layer does.
  const bool appResumes = gd.isMobile() && !platform::Platform::get().hostPage();
  return isPauseShown() && !appResumes;
}

void ScreenPlay::resumedOnActivate() { sp.removeChild(pauseLayer.get()); }

void ScreenPlay::controllerLost() {
  if (isRunUnderWay()) showPause();
}

display::Container* ScreenPlay::focusScope() {
  // The start notice and the game-over popup are menus; the run itself takes the buttons.
  return ModalPopup::topmostUnder(sp);
}

bool ScreenPlay::keepsDisplayAwake() const { return isRunUnderWay() && !(main && main->pauseGame); }

void ScreenPlay::reStart() {
  sp.removeChild(popup.get());
  st->getStageSp()->visible = true;
  gd.currentPoints = 0;
  gd.gameSpeedMulti = 1;
  hero->currentQuibs = 0;
  quibPowerBar->setFrame(0);
  // The action first: a dead hero would refuse the animation.
  hero->currentAction = CharObject::ACTION_RUNNING;
  hero->setAnimation(CharObject::ANI_RUN);
  hero->currentHP = hero->getMaxHP();
  hero->alive = true;
  hero->setFeetY(st->getGroundFlor());
  // Invincibility, power mode, speed, ground and double jump carry over, as do the wallet and the pet.
  pet->reset();
  st->initStage();
  // A new run: the buttons are back until the player presses a key again.
  controlFade->restore();
  addMainLoop();
  music.playMusic(MusicManager::MUSIC_STAGE_01, MUSIC_VOLUME);
}

void ScreenPlay::backToSelect() {
  st->dispose();
  removeInputAndLoop();
  backdrop.reset();
  gameStarted = false;
  // Disposes the whole display of this screen and builds the hub; this screen goes once the touch
  // that asked for it has been handled.
  if (gm) gm->changeScreen(GameMain::SCREEN_SELECT_CHARACTER);
}

void ScreenPlay::popupNames(StateSink& names) const {
  for (const ModalPopup* open : ModalPopup::openUnder(sp)) names.add(open->popupName());
}

std::vector<const display::DisplayObject*> ScreenPlay::presentedCells() const {
  std::vector<const display::DisplayObject*> cells;
  if (!st) return cells;
  for (const auto& cell : st->getOnStageGround()) cells.push_back(cell->getMC().get());
  return cells;
}

const display::DisplayObject* ScreenPlay::presentedHero() const { return hero ? hero->getMC().get() : nullptr; }

void ScreenPlay::trace(StateSink& line) const {
  line.put("paused", isPauseShown());
  line.putObject("hero", [this](StateSink& state) { hero->trace(state); });
  line.putObject("pet", [this](StateSink& state) { pet->trace(state); });
  line.putObject("stage", [this](StateSink& state) { st->trace(state); });
  if (isGameOverShown()) line.putObject("popup", [this](StateSink& state) { popup->trace(state); });
  // What the run shows beyond its rules.
  line.putObject("effects", [this](StateSink& state) {
    state.put("auraVisible", powerAura->visible);
    state.put("auraAlpha", powerAura->visible ? powerAura->alpha : 0.0f);
    state.put("crashFlashAlpha", hpCrashFlash->visible ? hpCrashFlash->alpha : 0.0f);
    state.put("buttonsAlpha", btnJump->alpha);
    state.put("skyVisible", stageSky->visible);
  });
  if (backdrop) backdrop->trace(line);
}
