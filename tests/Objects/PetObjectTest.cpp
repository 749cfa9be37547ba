/*
 * Steps a pet frame by frame through its cycle of resting at home, dashing to the waiting point,
 * waiting, striking and returning, and checks timing, position, pose, sound and collision zone.
 * Tests write the pet's public fields to start from a chosen moment, then count updateAnimation
 * calls until the action changes. Home is x 80, the waiting point x 500, and a dash or return
 * moves 25 units per frame. Resting times come from the shared random source, so tests that need
 * an exact time write it into nextAction themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Objects/PetObject.h"
#include "Objects/RunTestSupport.h"
#include "Manager/SoundManager.h"
#include "automation/Json.h"
#include "automation/JsonStateSink.h"
#include "platform/Platform.h"

namespace {

using P = PetObject;

// Far beyond any run, so that a test of the frames alone is not interrupted by a dash.
constexpr unsigned NEVER = 1000000;

// The store base supplies data, from which the pet is built. As a member of the derived class, the
// pet is destroyed before that store.
class PetObjectTest : public ::testing::Test, protected run_test::OwnStore {
 protected:
  void SetUp() override {
    run_test::sharedGameData();  // the strike's sound reaches the store's sound switch
    run_test::ensureRunAssets();
    pet = std::make_shared<PetObject>(data);
    // Frames run from 0 to 39; the strike ends on the last of them.
    ASSERT_EQ(pet->numFrames(), 40u);
  }

  // The frame is read after the step, so the list starts with the frame one step on and leaves out
  // the one shown at the call.
  std::vector<std::size_t> framesAfter(unsigned steps) {
    std::vector<std::size_t> frames;
    for (unsigned i = 0; i < steps; ++i) {
      pet->updateAnimation();
      frames.push_back(pet->currentFrame());
    }
    return frames;
  }

  // Steps until the pet's action changes; the number of steps taken, or 0 if it did not within the limit.
  unsigned stepsUntilActionChanges(unsigned limit) {
    // Compared with the action at the call, so the pet is left in the very frame of the change. A
    // result of 220 means 219 frames in the old action and the switch in the 220th.
    const unsigned before = pet->currentAction;
    for (unsigned step = 1; step <= limit; ++step) {
      pet->updateAnimation();
      if (pet->currentAction != before) return step;
    }
    return 0;
  }

  // The frame in which the pet comes home from a return, as a run would have it.
  void arriveHome() {
    // One return move takes x from 100 to 75, past home, so the pet is put on 80 and stands in
    // that same frame.
    pet->x = 100;
    pet->setAction(P::ACTION_RUN_BACK);
    pet->updateAnimation();
    ASSERT_EQ(pet->currentAction, P::ACTION_STAND);
    ASSERT_FLOAT_EQ(pet->x, 80);
  }

  std::shared_ptr<PetObject> pet;
};

TEST_F(PetObjectTest, RestingAtHomeItDashesOnTheRthFrameAndReachesTheWaitingPointWithItsSeventeenthMove) {
  arriveHome();
  // Written after the arrival and before the count, so the test does not depend on a random
  // resting time.
  pet->nextAction = 220;
  EXPECT_EQ(stepsUntilActionChanges(1000), 220u);
  EXPECT_EQ(pet->currentAction, P::ACTION_RUN_FOWARD);
  // The frame that starts the dash does not move the pet yet; the first move belongs to the next
  // frame.
  EXPECT_FLOAT_EQ(pet->x, 80);

  std::vector<float> xs;
  for (int move = 0; move < 17; ++move) {
    pet->updateAnimation();
    xs.push_back(pet->x);
    if (move < 16) {
      EXPECT_EQ(pet->currentAction, P::ACTION_RUN_FOWARD) << "move " << move + 1;
    }
  }
  // Moves of 25 from 80 give 105 after the first and 480 after the sixteenth. The seventeenth
  // would reach 505 and is held at 500, where the wait begins.
  EXPECT_FLOAT_EQ(xs.front(), 105);
  EXPECT_FLOAT_EQ(xs[15], 480);
  EXPECT_FLOAT_EQ(xs.back(), 500);
  EXPECT_EQ(pet->currentAction, P::ACTION_WAIT);
  EXPECT_EQ(pet->currentAni, P::ANI_READY);
}

TEST_F(PetObjectTest, AnUndisturbedWaitEndsInThe321stFrameWithANewRestingTimeAndReturnsIn17Frames) {
  pet->nextAction = 220;
  // One move from 490 would pass the waiting point, so the next step both arrives and starts the
  // wait.
  pet->x = 490;
  pet->setAction(P::ACTION_RUN_FOWARD);
  pet->updateAnimation();  // the frame of arrival at the waiting point
  ASSERT_EQ(pet->currentAction, P::ACTION_WAIT);

  // Counted from the frame after the arrival, which has already been stepped above.
  EXPECT_EQ(stepsUntilActionChanges(1000), 321u);
  EXPECT_EQ(pet->currentAction, P::ACTION_RUN_BACK);
  // The end of an undisturbed wait draws a new time: 220 plus up to half of it, with the full 110
  // never reached, so 329 is the highest whole number.
  EXPECT_GE(pet->nextAction, 220u);
  EXPECT_LE(pet->nextAction, 329u);
  EXPECT_EQ(pet->currentAni, P::ANI_READY);  // it keeps its ready pose on the way back

  // Seventeen moves of 25 from 500 end at 75, which is held at home, 80.
  EXPECT_EQ(stepsUntilActionChanges(100), 17u);
  EXPECT_EQ(pet->currentAction, P::ACTION_STAND);
  EXPECT_EQ(pet->currentAni, P::ANI_STAND);
  EXPECT_FLOAT_EQ(pet->x, 80);
}

TEST_F(PetObjectTest, AStrikeCutsInFrameFPlus5ReturnsInFPlus26AndKeepsTheRestingTime) {
  // A recognisable value: a strike's return must leave it alone, unlike the end of an undisturbed
  // wait.
  pet->nextAction = 250;
  pet->x = 500;
  pet->setAction(P::ACTION_WAIT);
  pet->setAnimation(P::ANI_READY);
  // Thirty frames put the pet well inside the wait, far from the 321st frame that would end it.
  framesAfter(30);

  // The collision step strikes in frame F, then the same frame's animation step runs.
  run_test::takeGameSounds();
  pet->setAction(P::ACTION_ACTION);
  pet->setAnimation(P::ANI_ACTION);
  pet->updateAnimation();
  EXPECT_EQ(pet->currentFrame(), 22u);
  for (int later = 1; later <= 5; ++later) {
    // Checked before the step, so the pass with later equal to 5 looks at F + 4, and its step then
    // produces F + 5.
    EXPECT_TRUE(run_test::takeGameSounds().empty()) << "F + " << later - 1;
    pet->updateAnimation();
  }
  EXPECT_EQ(run_test::takeGameSounds(), std::vector<unsigned>{SoundManager::SOUND_LIGHTSABER_CUT});  // F + 5
  EXPECT_EQ(stepsUntilActionChanges(100), 21u);  // F + 26
  EXPECT_EQ(pet->currentAction, P::ACTION_RUN_BACK);
  // The strike shows 22 in frame F and reaches 39 at F + 17, then holds it; the pet runs home in
  // that pose.
  EXPECT_EQ(pet->currentFrame(), 39u);
  EXPECT_EQ(pet->nextAction, 250u);
  framesAfter(5);
  EXPECT_EQ(pet->currentFrame(), 39u);
  EXPECT_EQ(pet->currentAni, P::ANI_ACTION);
}

TEST_F(PetObjectTest, BobbingFollowsACosineAroundTheHomeHeightAndRestartsEvery32Steps) {
  pet->nextAction = NEVER;
  pet->setAnimation(P::ANI_STAND);
  pet->updateAnimation();
  // The phase starts at 0 and grows by 0.2 a step, and the height is 200 plus 10 times its cosine.
  EXPECT_NEAR(pet->y, 200 + 10 * std::cos(0.2), 1e-4);
  EXPECT_NEAR(pet->y, 209.80, 0.01);
  for (int step = 2; step < 32; ++step) pet->updateAnimation();
  // After 31 steps the phase is about 6.2, still below a full turn of about 6.283. The 32nd step
  // would make it 6.4, so it restarts at exactly 0, where the cosine is 1 and the height 210.
  EXPECT_GT(pet->currentTimeCount, 6.1);
  pet->updateAnimation();  // the 32nd
  EXPECT_EQ(pet->currentTimeCount, 0);
  EXPECT_EQ(pet->y, 210);
  for (int step = 0; step < 500; ++step) {
    pet->updateAnimation();
    ASSERT_GE(pet->y, 190);
    ASSERT_LE(pet->y, 210);
  }
}

TEST_F(PetObjectTest, LoopsNeverShowTheirLastFrameAndANewAnimationTakesOverFromTheCurrentFrame) {
  pet->nextAction = NEVER;
  pet->setAnimation(P::ANI_STAND);
  const std::vector<std::size_t> standing = framesAfter(20);
  // The standing loop wraps from 16 to 0.
  EXPECT_EQ(standing, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 1, 2, 3}));

  pet->setAnimation(P::ANI_READY);  // from frame 3
  EXPECT_EQ(pet->currentFrame(), 3u);
  const std::vector<std::size_t> ready = framesAfter(22);
  // Playing on from 3, the ready animation passes through to 20 and then repeats 18, 19 and 20.
  EXPECT_EQ(ready, (std::vector<std::size_t>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 18, 19, 20,
                                             18, 19}));

  pet->setAnimation(P::ANI_ACTION);
  const std::vector<std::size_t> striking = framesAfter(20);
  // The strike does not play on from the ready loop's frame 19 but starts at 22, then runs once
  // and stays on 39.
  EXPECT_EQ(striking.front(), 22u);
  EXPECT_EQ(striking[16], 38u);
  EXPECT_EQ(striking[17], 39u);
  EXPECT_EQ(striking.back(), 39u);

  pet->setAnimation(P::ANI_STAND);
  EXPECT_EQ(framesAfter(2), (std::vector<std::size_t>{0, 1}));
}

TEST_F(PetObjectTest, ResetDuringAWaitGoesHomeButKeepsWaiting) {
  pet->x = 500;
  pet->nextAction = 220;
  pet->setAction(P::ACTION_WAIT);
  pet->setAnimation(P::ANI_READY);
  // Puts the wait in progress, so that keeping its counters can be told from starting them afresh.
  framesAfter(40);
  const unsigned actionTime = pet->currentActionTime;
  const double phase = pet->currentTimeCount;

  pet->reset();
  EXPECT_FLOAT_EQ(pet->x, 80);
  EXPECT_FLOAT_EQ(pet->y, 200);
  EXPECT_EQ(pet->currentAction, P::ACTION_WAIT);
  EXPECT_EQ(pet->currentAni, P::ANI_READY);
  EXPECT_EQ(pet->currentActionTime, actionTime);
  EXPECT_EQ(pet->currentTimeCount, phase);
  // The strike zone moved home with it: 150 units to the right of the pet.
  EXPECT_EQ(pet->getBoundRect().left, 150);

  // Written again because reset draws a new resting time.
  pet->nextAction = 220;
  ASSERT_GT(stepsUntilActionChanges(1000), 0u);
  ASSERT_EQ(pet->currentAction, P::ACTION_RUN_BACK);
  pet->updateAnimation();  // x 55 is short of home: it is back at once
  EXPECT_EQ(pet->currentAction, P::ACTION_STAND);
  EXPECT_FLOAT_EQ(pet->x, 80);
}

TEST_F(PetObjectTest, RestingTimeIsDrawnFromTheSeedableSourceBetweenTheBaseAndHalfAsMuchAgain) {
  struct Row {
    unsigned level;
    double base;
  };
  for (const Row row : {Row{0, 220}, Row{1, 198}, Row{4, 132}}) {
    // The level is set before the pet is built, since the constructor already draws the first
    // resting time from the level's base. Each level takes 22 off the base of 220: level 1 gives
    // 198, level 4 gives 132.
    data.petsData[GameData::PET_SABER].restaureLevel(row.level);
    platform::Platform::get().random().seed(4242 + row.level);
    // A second generator with the same seed foretells the pet's draw, which works as long as
    // construction takes the first number. At level 0 a draw of 0.5 would give 220 + 110 * 0.5 =
    // 275.
    platform::Random copy(4242 + row.level);
    PetObject levelled(data);
    EXPECT_DOUBLE_EQ(levelled.getActionTimeBase(), row.base);
    EXPECT_EQ(levelled.nextAction, static_cast<unsigned>(std::floor(row.base + row.base / 2 * copy.next())));

    unsigned lowest = NEVER;
    unsigned highest = 0;
    // The widest range has 110 values, so 3000 draws give each about 27 chances and both ends turn
    // up.
    for (int draw = 0; draw < 3000; ++draw) {
      levelled.reset();
      lowest = std::min(lowest, levelled.nextAction);
      highest = std::max(highest, levelled.nextAction);
    }
    EXPECT_EQ(lowest, static_cast<unsigned>(row.base)) << row.level;
    // The draw stays below 1, so the upper bound itself is excluded: 330 becomes 329, 297 becomes
    // 296 and 198 becomes 197. The tiny subtraction does this before rounding down.
    EXPECT_EQ(highest, static_cast<unsigned>(std::floor(row.base * 1.5 - 1e-9))) << row.level;
  }
}

TEST_F(PetObjectTest, BoundRectanglesByAction) {
  const double w = pet->width();
  const double h = pet->height();
  // Without a loaded picture the width would be 0 and the rows would no longer tell the picture's
  // size from the fixed offsets.
  ASSERT_GT(w, 0);
  // Edges are left, top, right and bottom, relative to the pet. While waiting, the zone begins 150
  // to the right, clear of the pet's own origin, and ends 100 past its picture.
  const std::vector<std::pair<unsigned, BoundRect>> rows = {
      {P::ACTION_STAND, {0, 0, w, h}},
      {P::ACTION_RUN_FOWARD, {0, 0, w, h}},
      {P::ACTION_RUN_BACK, {0, 0, w, h}},
      {P::ACTION_ACTION, {0, 0, w + 100, h + 70}},
      {P::ACTION_WAIT, {150, 0, w + 100, h}},
  };
  for (const auto& [action, rect] : rows) {
    pet->setAction(action);
    EXPECT_EQ(pet->getBoundRect(), rect) << "action " << action;
  }
}

TEST_F(PetObjectTest, TraceCarriesTheStateUnderTheGamesNames) {
  pet->nextAction = 230;
  pet->setAction(P::ACTION_WAIT);
  pet->x = 500;
  pet->y = 205;
  automation::Json line;
  automation::JsonStateSink(line).putObject("pet", [&](StateSink& state) { pet->trace(state); });
  // Compared as text, so key names, their order and the number format are all part of the
  // contract.
  EXPECT_EQ(line.dump(),
            "{\"pet\":{\"currentAction\":4,\"currentAni\":0,\"frame\":0,\"x\":500,\"y\":205,\"currentActionTime\":0,"
            "\"nextAction\":230}}");
}

}  // namespace
