/*
 * A bobbing sprite that rests, runs out to actionPoint, waits there and runs back. Each
 * updateAnimation() advances the frame, the bob and the action in turn, and the action step moves
 * the state on. A strike, ACTION_ACTION, is entered through setAction() and also ends in the run
 * back. nextAction, drawn at random, sets the rest before a run and also counts towards the length
 * of the wait.
 */
#include "Objects/PetObject.h"

#include <cmath>

#include "GameData/GameData.h"
#include "GameMain/StateSink.h"
#include "Manager/AssetsManager.h"
#include "Manager/SoundManager.h"
#include "platform/Platform.h"

PetObject::PetObject() : PetObject(GameData::getInstance()) {}

PetObject::PetObject(const GameData& gd)
    : display::FrameSprite(AssetsManager::getInstance().getTextureVector(AssetsManager::PET_LIGHT_SABER_VET)) {
  aniMap = {
      AniMap(1, 0, 17, 0, 17),   // ANI_STAND
      AniMap(2, 18, 21, 18, 21), // ANI_READY
      AniMap(3, 22, 39),         // ANI_ACTION
  };
  if (GameData::PET_SABER < gd.petsData.size()) actionTimeBase = gd.petsData[GameData::PET_SABER].getActionTime();
  // Comes last because the first resting time is drawn from actionTimeBase.
  reset();
}

void PetObject::setAnimation(unsigned animation, unsigned /*offset*/) {
  currentAni = animation;
  // Restarts the bob, since this counter feeds the cosine in stepBobbing().
  currentTimeCount = 0;
}

void PetObject::setAction(unsigned action) {
  currentAction = action;
  currentActionTime = 0;
}

void PetObject::updateAnimation() {
  stepFrame();
  stepBobbing();
  stepAction();
  // A state entered inside stepAction() therefore meets its first step with a time of 1; one
  // entered on the next line or from outside meets it with 0.
  ++currentActionTime;
  if (currentActionTime > nextAction && currentAction == ACTION_STAND) setAction(ACTION_RUN_FOWARD);
}

void PetObject::stepFrame() {
  if (currentAni >= aniMap.size()) return;
  std::size_t next = currentFrame();
  if (next + 1 < numFrames()) ++next;
  const AniMap& ani = aniMap[currentAni];
  if (ani.getLoopEnd() > 0) {
    // Unlike the hero's, the pet's loops never show their last frame.
    if (next >= ani.getLoopEnd()) next = ani.getLoopStart();
  } else if (next > ani.getEndFrame()) {
    next = ani.getEndFrame();
  } else if (next < ani.getStartFrame()) {
    // Takes a non-looping animation to its start from an earlier frame: coming from 18, next is
    // 19, so 22 is shown.
    next = ani.getStartFrame();
  }
  setFrame(next);
}

void PetObject::stepBobbing() {
  currentTimeCount += BOB_STEP;
  if (currentTimeCount >= BOB_PERIOD) currentTimeCount = 0;
  y = static_cast<float>(initPoint.y + BOB_HEIGHT * std::cos(currentTimeCount));
}

void PetObject::stepAction() {
  switch (currentAction) {
    case ACTION_RUN_FOWARD:
      x += RUN_STEP;
      if (x > actionPoint.x) {
        setAction(ACTION_WAIT);
        setAnimation(ANI_READY);
        x = actionPoint.x;
      }
      break;
    case ACTION_RUN_BACK:
      x -= RUN_STEP;
      if (x < initPoint.x) {
        setAction(ACTION_STAND);
        setAnimation(ANI_STAND);
        x = initPoint.x;
      }
      break;
    case ACTION_WAIT:
      // Signed: for most of the wait the time is still short of the resting time.
      if (static_cast<long long>(currentActionTime) - static_cast<long long>(nextAction) > WAIT_EXTRA) {
        // The pet runs back still in its ready animation, as ANI_STAND is set on arrival. Drawing
        // here gives the coming rest a fresh length.
        setAction(ACTION_RUN_BACK);
        setNextActionTime();
      }
      break;
    case ACTION_ACTION:
      // Testing for equality plays the sound once a strike, as the time grows by one an update.
      if (currentActionTime == CUT_SOUND_TIME) SoundManager::getInstance().playSound(SoundManager::SOUND_LIGHTSABER_CUT);
      // After a strike the same resting time comes round again.
      if (currentActionTime > STRIKE_TIME) setAction(ACTION_RUN_BACK);
      break;
    default:
      break;
  }
}

// In the sprite's own coordinates, so x and y are not included.
BoundRect PetObject::getBoundRect() const {
  const double w = width();
  const double h = height();
  switch (currentAction) {
    case ACTION_ACTION:
      return {0, 0, w + REACH_RIGHT, h + STRIKE_REACH_DOWN};
    case ACTION_WAIT:
      return {WAIT_REACH_LEFT, 0, w + REACH_RIGHT, h};
    default:
      return {0, 0, w, h};
  }
}

void PetObject::reset() {
  x = initPoint.x;
  y = initPoint.y;
  setNextActionTime();
}

void PetObject::setNextActionTime() {
  // With a base of 300 and a draw of 0.5 this gives 300 + 150 * 0.5 = 375.
  const double drawn = actionTimeBase + actionTimeBase / 2 * platform::Platform::get().random().next();
  nextAction = static_cast<unsigned>(std::floor(drawn));
}

void PetObject::trace(StateSink& pet) const {
  pet.put("currentAction", currentAction);
  pet.put("currentAni", currentAni);
  pet.put("frame", currentFrame());
  pet.put("x", x);
  pet.put("y", y);
  pet.put("currentActionTime", currentActionTime);
  pet.put("nextAction", nextAction);
}
