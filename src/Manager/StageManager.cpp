#include "Manager/StageManager.h"

#include <algorithm>
#include <cmath>

#include "GameData/GameData.h"
#include "GameData/StagesData.h"
#include "GameMain/StateSink.h"
#include "Objects/CharObject.h"
#include "Objects/PetObject.h"
#include "Objects/RunRules.h"

namespace {

// Opacity stays on exact twentieths: plain float steps drift (1 - 19 x 0.05 comes out at 0.0499998).
float stepOpacity(float alpha, double delta) {
  const double stepped = std::round((alpha + delta) * 20) / 20;
  return static_cast<float>(std::clamp(stepped, 0.0, 1.0));
}

}  // namespace

StageManager::StageManager()
    : gd(GameData::getInstance()),
      groundDead(static_cast<unsigned>(gd.baseHeight()) + DEAD_MARGIN),
      stageSP(std::make_shared<display::Container>()),
      stageCharSP(std::make_shared<display::Container>()),
      stageScrollerSP(std::make_shared<display::Container>()) {}

StageManager::~StageManager() { stopStageChange(); }

void StageManager::addCharacter(CharObject& hero, std::shared_ptr<PetObject> pet) {
  if (!stageCharSP) return;
  const auto& sprite = hero.getMC();
  stageCharSP->addChild(sprite);
  sprite->x = charInitialPos.x - hero.getGroundPoint().x;
  sprite->y = charInitialPos.y - hero.getGroundPoint().y;
  if (pet) stageCharSP->addChild(std::move(pet));
}

void StageManager::initStage() {
  if (!stageSP) return;
  // A change under way runs on: its swap, if still to come, replaces this list in turn.
  stageData = std::make_unique<StagesData>();
  stageBgSP = std::make_shared<BackgroundManager>();
  stageGround = stageData->getData();
  currentStage = StagesData::STAGE_PIER;
  stageBgSP->initBG(stageData->getStageBG());

  stageSP->removeChildren();
  stageScrollerSP->removeChildren();
  addLayers();
  currentScrollPos = 0;
}

void StageManager::addLayers() {
  // Left out of the stage when the player turned it off, though it is still built and moved.
  if (gd.backGroundOn) stageSP->addChild(stageBgSP);
  stageSP->addChild(stageScrollerSP);
  stageSP->addChild(stageCharSP);
}

void StageManager::changeStage(unsigned stage) {
  if (!stageSP) return;
  currentStage = stage;
  changingStage = true;
  timeCount = 0;
  if (stageChangeHandler) stageSP->removeHandler(*stageChangeHandler);
  stageChangeHandler = stageSP->addEnterFrame([this] { stepStageChange(); });
}

void StageManager::stepStageChange() {
  ++timeCount;
  if (timeCount <= FADE_OUT_LAST_FRAME) {
    stageBgSP->alpha = stepOpacity(stageBgSP->alpha, -FADE_STEP);
    stageScrollerSP->alpha = stepOpacity(stageScrollerSP->alpha, -FADE_STEP);
  } else if (timeCount == SWAP_FRAME) {
    swapStage();
  } else if (timeCount >= FADE_IN_FIRST_FRAME) {
    stageBgSP->alpha = stepOpacity(stageBgSP->alpha, FADE_STEP);
    stageScrollerSP->alpha = stepOpacity(stageScrollerSP->alpha, FADE_STEP);
  }
  if (timeCount >= CHANGE_LAST_FRAME) {
    stopStageChange();
    changingStage = false;
  }
}

void StageManager::stopStageChange() {
  if (stageChangeHandler && stageSP) stageSP->removeHandler(*stageChangeHandler);
  stageChangeHandler.reset();
}

void StageManager::swapStage() {
  stageBgSP->alpha = 0;
  stageScrollerSP->alpha = 0;
  // The stage stored when the change began, unless a restart has set the pier again since.
  stageGround = stageData->getData(currentStage);
  stageBgSP->initBG(stageData->getStageBG());
  stageSP->removeChildren();
  stageScrollerSP->removeChildren();
  currentScrollPos = 0;
  addLayers();
  for (const auto& cell : stageGround) cell->reset();
  updateStage(0);
}

void StageManager::updateStage(double speed) {
  if (!stageScrollerSP) return;
  const long cellsLeft = static_cast<long>(stageGround.size()) - static_cast<long>(currentScrollPos);
  if (!changingStage && cellsLeft < static_cast<long>(CELLS_LEFT_FOR_CHANGE)) {
    changeStage(currentStage == StagesData::STAGE_PIER ? StagesData::STAGE_FLOREST : StagesData::STAGE_PIER);
  }

  // Every cell on stage moves by the same whole step, so cells chained once stay joined. A long gap
  // between frames (the first frame of a run counts from start-up) moves at most the largest step.
  const double step = RunRules::scrollStep(speed);
  stageSpeed = step;
  const double rightEdge = gd.baseWidth();

  for (std::size_t index = currentScrollPos; index < stageGround.size(); ++index) {
    ScrollBlock& cell = *stageGround[index];
    const display::ContainerPtr& mc = cell.getMC();
    mc->x = static_cast<float>(mc->x + step);
    if (!cell.onStage) {
      cell.onStage = true;
      stageScrollerSP->addChild(mc);
      // A list's first cell keeps its own x; every later one is chained once, when it comes on.
      if (index > 0) {
        const ScrollBlock& previous = *stageGround[index - 1];
        mc->x = static_cast<float>(previous.getMC()->x + previous.width);
      }
      mc->y = static_cast<float>(groundFlor);
    }
    if (mc->x + cell.width < 0) {
      stageScrollerSP->removeChild(mc.get());
      cell.onStage = false;
      ++currentScrollPos;
    }
    if (mc->x > rightEdge) break;
  }

  if (stageBgSP) stageBgSP->updateBackGround(step);
}

std::vector<ScrollBlockPtr> StageManager::getOnStageGround() const {
  std::vector<ScrollBlockPtr> window;
  for (std::size_t index = currentScrollPos; index < stageGround.size() && stageGround[index]->onStage; ++index)
    window.push_back(stageGround[index]);
  return window;
}

void StageManager::setStageGround(std::vector<ScrollBlockPtr> blocks) {
  if (!stageScrollerSP) return;
  stageScrollerSP->removeChildren();
  for (const auto& cell : stageGround) cell->onStage = false;
  stageGround = std::move(blocks);
  currentScrollPos = 0;
}

void StageManager::dispose() {
  stopStageChange();
  changingStage = false;
  stageGround.clear();
  stageData.reset();
  for (const auto& layer : {stageScrollerSP, stageCharSP, stageSP}) {
    if (layer) layer->removeChildren();
  }
  if (stageBgSP) stageBgSP->removeChildren();
  stageBgSP.reset();
  stageCharSP.reset();
  stageScrollerSP.reset();
  stageSP.reset();
}

void StageManager::trace(StateSink& stage) const {
  stage.put("currentStage", currentStage);
  stage.put("currentScrollPos", currentScrollPos);
  stage.put("changingStage", changingStage);
  stage.put("timeCount", timeCount);
  stage.put("stageSpeed", stageSpeed);
  stage.put("length", stageGround.size());
  stage.put("alpha", stageScrollerSP ? stageScrollerSP->alpha : 0.0f);
  stage.putList("window", [this](StateSink& window) {
    for (const auto& cell : getOnStageGround()) {
      window.addObject([&cell](StateSink& entry) {
        entry.put("x", cell->getMC()->x);
        entry.put("width", cell->width);
        entry.put("ground", cell->getMcId());
        entry.put("obj", cell->getObjId());
        entry.put("item", cell->getItemId());
      });
    }
  });
}
