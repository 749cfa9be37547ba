/*
 * Builds run objects by id and checks the kind, power, picture, collision rectangle and animation
 * they come out with. Expected sizes and pictures are taken from the loaded textures, so the
 * fixture loads the art before a test body runs. Objects are driven by hand: a test sets the alive
 * flag and the animation, then calls updateAnimation once per frame and reads the frame and
 * visibility left behind. The random point item draws from the platform's shared random source, so
 * its test seeds that source first.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Manager/AssetsManager.h"
#include "Objects/ItemObject.h"
#include "Objects/RunTestSupport.h"
#include "platform/Platform.h"

using I = ItemObject;
using A = AssetsManager;

namespace {

struct ItemObjectTest : ::testing::Test {
  void SetUp() override { run_test::ensureRunAssets(); }

  // Needs a loaded vector and an entry inside it. It hands back the stored handle, so a test can
  // check that an object shows that very texture and not merely one of equal size.
  static display::TexturePtr texture(unsigned vector, unsigned entry) { return (*A::getInstance().getTextureVector(vector))[entry]; }

  // Kills the object the way the collision step does and steps it until it hides: the frames it
  // showed while dying and the step that hid it (0 if it never did within the limit).
  struct Death {
    std::vector<unsigned> shown;
    unsigned hiddenAtStep = 0;
  };
  // Setting the animation leaves the shown frame as it was, so the first frame recorded is the one
  // after the first step, not the one the object had when it was killed.
  static Death kill(I& object) {
    object.setIsAlive(false);
    object.setAnimation(I::ANI_DEAD);
    Death death;
    // Counting from 1 keeps 0 free to mean that it never hid. The slowest objects in these tests
    // hide at step 13, so 40 leaves ample room and still ends the loop for one that stays visible.
    for (unsigned step = 1; step <= 40; ++step) {
      object.updateAnimation();
      if (!object.visible) {
        death.hiddenAtStep = step;
        break;
      }
      // Recorded after the visibility check, so the end frame, on which the object is already
      // hidden, stays out of the list.
      death.shown.push_back(object.getFrame());
    }
    return death;
  }
  // Both ends are included: range(1, 6) gives the six frames 1 to 6. A first above last gives an
  // empty list.
  static std::vector<unsigned> range(unsigned first, unsigned last) {
    std::vector<unsigned> frames;
    for (unsigned frame = first; frame <= last; ++frame) frames.push_back(frame);
    return frames;
  }
};

TEST_F(ItemObjectTest, KilledObjectsPlayTheirDeadFramesAndHideAtTheDeadEndFrame) {
  struct Case {
    unsigned id;
    std::vector<unsigned> shown;
    unsigned hiddenAtStep;
    unsigned endFrame;
  };
  // An object that starts on frame 0 hides on the step that reaches its end frame, so both numbers
  // agree: a big tree shows frames 1 to 6 and hides at step 7 on frame 7. The small health item
  // starts on frame 1, so its first dying frame is 2 and it reaches end frame 13 one step sooner,
  // at step 12.
  const std::vector<Case> cases = {
      {I::OBJ_PC, {1, 2}, 3, 3},
      {I::OBJ_BOOK, {1, 2}, 3, 3},
      {I::OBJ_MOSNTER, {1, 2}, 3, 3},
      {I::OBJ_SHELF, {1, 2}, 3, 3},
      {I::OBJ_TREE_BIG, range(1, 6), 7, 7},
      {I::OBJ_TREE_MID, range(1, 6), 7, 7},
      {I::OBJ_TREE_SMALL, range(1, 6), 7, 7},
      {I::OBJ_ITEM_1, range(1, 12), 13, 13},
      {I::OBJ_ITEM_2, range(1, 12), 13, 13},
      {I::OBJ_ITEM_3, range(1, 12), 13, 13},
      {I::OBJ_ITEM_NP, range(1, 7), 8, 8},
      {I::OBJ_ITEM_HEALTH, range(1, 12), 13, 13},
      {I::OBJ_ITEM_SMALL_HEALTH, range(2, 12), 12, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("object " + std::to_string(c.id));
    I object(c.id);
    // Kind and power are read before the kill so that the checks after it can show that dying
    // changes neither.
    const unsigned kind = object.getType();
    const double power = object.getPower();
    const Death death = kill(object);
    EXPECT_EQ(death.shown, c.shown);
    EXPECT_EQ(death.hiddenAtStep, c.hiddenAtStep);
    // Further steps leave it hidden on its end frame; it stays what it was.
    for (int step = 0; step < 5; ++step) object.updateAnimation();
    EXPECT_FALSE(object.visible);
    // Five steps past the hiding, the frame must still be the end frame: the dead animation
    // neither runs on nor starts over.
    EXPECT_EQ(object.getFrame(), c.endFrame);
    EXPECT_FALSE(object.getIsAlive());
    EXPECT_EQ(object.getType(), kind);
    EXPECT_EQ(object.getPower(), power);
  }
}

TEST_F(ItemObjectTest, AliveObjectsHoldTheirAliveFrame) {
  // The small health item rests on frame 1 while the others rest on 0, although it shares its
  // texture vector with the full health item.
  const std::map<unsigned, unsigned> aliveFrame = {
      {I::OBJ_PC, 0}, {I::OBJ_TREE_BIG, 0}, {I::OBJ_ITEM_1, 0}, {I::OBJ_ITEM_NP, 0},
      {I::OBJ_ITEM_HEALTH, 0}, {I::OBJ_ITEM_SMALL_HEALTH, 1},
  };
  for (const auto& [id, frame] : aliveFrame) {
    SCOPED_TRACE("object " + std::to_string(id));
    I object(id);
    EXPECT_EQ(object.getFrame(), frame) << "from creation";
    // Were the whole strip cycling, 50 steps from frame 0 would leave a 4-picture strip on frame
    // 2, a 9-picture one on 5 and a 14-picture one on 8, so a played animation cannot pass for a
    // held frame here.
    for (int step = 0; step < 50; ++step) object.updateAnimation();
    EXPECT_EQ(object.getFrame(), frame);
    EXPECT_TRUE(object.visible);
  }
}

TEST_F(ItemObjectTest, SettingAnAnimationKeepsTheShownFrame) {
  // This item is used because its alive frame is 1: a jump back to frame 0 on setAnimation would
  // show, which it would not for an object resting on 0.
  I item(I::OBJ_ITEM_SMALL_HEALTH);
  item.setAnimation(I::ANI_DEAD);
  EXPECT_EQ(item.getFrame(), 1u);
  EXPECT_EQ(item.getCurrentAni(), I::ANI_DEAD);
  // The new animation takes effect with the next step and goes on from the held frame, 1 to 2.
  item.updateAnimation();
  EXPECT_EQ(item.getFrame(), 2u);
}

TEST_F(ItemObjectTest, EveryKnownIdGetsItsKindPowerPlatformFlagAndPicture) {
  // The last three fields describe the picture strip: the texture vector, the index in it where
  // the strip begins, and how many textures it takes from there.
  struct Case {
    unsigned id;
    unsigned kind;
    double power;
    bool platform;
    bool animated;
    unsigned vector;
    unsigned firstTexture;
    std::size_t frames;
  };
  // Strips in the stage vectors lie end to end, so a changed length moves the start of those
  // behind it: the PC takes office entries 4 to 7 and the book starts at 8; the big tree takes 5
  // to 13 and the middle one starts at 14. Both office hole pieces share texture 3, while the
  // forest ones have a texture each.
  const std::vector<Case> cases = {
      {I::OBJ_GROUND_OFFICE, I::TYPE_NO, 0, true, false, A::STAGE_OFFICE, 2, 1},
      {I::OBJ_GROUND_OFFICE_LEFT_HOLE, I::TYPE_NO, 0, true, false, A::STAGE_OFFICE, 3, 1},
      {I::OBJ_GROUND_OFFICE_RIGHT_HOLE, I::TYPE_NO, 0, true, false, A::STAGE_OFFICE, 3, 1},
      {I::OBJ_GROUND_FLOREST, I::TYPE_NO, 0, true, false, A::STAGE_HOBBIT_VET, 2, 1},
      {I::OBJ_GROUND_FLOREST_LEFT_HOLE, I::TYPE_NO, 0, true, false, A::STAGE_HOBBIT_VET, 3, 1},
      {I::OBJ_GROUND_FLOREST_RIGHT_HOLE, I::TYPE_NO, 0, true, false, A::STAGE_HOBBIT_VET, 4, 1},
      {I::OBJ_PC, I::TYPE_NO, 0, false, true, A::STAGE_OFFICE, 4, 4},
      {I::OBJ_BOOK, I::TYPE_NO, 0, false, true, A::STAGE_OFFICE, 8, 4},
      {I::OBJ_MOSNTER, I::TYPE_NO, 0, false, true, A::STAGE_OFFICE, 12, 4},
      {I::OBJ_SHELF, I::TYPE_NO, 0, false, true, A::STAGE_OFFICE, 16, 4},
      {I::OBJ_TREE_BIG, I::TYPE_NO, 0, false, true, A::STAGE_HOBBIT_VET, 5, 9},
      {I::OBJ_TREE_MID, I::TYPE_NO, 0, false, true, A::STAGE_HOBBIT_VET, 14, 9},
      {I::OBJ_TREE_SMALL, I::TYPE_NO, 0, false, true, A::STAGE_HOBBIT_VET, 23, 8},
      {I::OBJ_ITEM_1, I::TYPE_POINT, 10, false, true, A::ITEM_POINT1_VET, 0, 14},
      {I::OBJ_ITEM_2, I::TYPE_POINT, 15, false, true, A::ITEM_POINT2_VET, 0, 14},
      {I::OBJ_ITEM_3, I::TYPE_POINT, 20, false, true, A::ITEM_POINT3_VET, 0, 14},
      {I::OBJ_ITEM_NP, I::TYPE_QUIBPOWER, 1, false, true, A::ITEM_NP_VET, 0, 9},
      {I::OBJ_ITEM_HEALTH, I::TYPE_HEALTH, 0.3, false, true, A::ITEM_HEALTH_VET, 0, 14},
      {I::OBJ_ITEM_SMALL_HEALTH, I::TYPE_HEALTH, 0.2, false, true, A::ITEM_HEALTH_VET, 0, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("object " + std::to_string(c.id));
    I object(c.id);
    EXPECT_EQ(object.getId(), c.id);
    EXPECT_EQ(object.getType(), c.kind);
    // Power has a meaning for pick-ups alone, so the 0 in the other rows is a filler and is not
    // compared.
    if (c.kind != I::TYPE_NO) {
      EXPECT_DOUBLE_EQ(object.getPower(), c.power);
    }
    EXPECT_EQ(object.getIsPlataform(), c.platform);
    EXPECT_EQ(object.hasAnimations(), c.animated);
    EXPECT_TRUE(object.getIsAlive());
    // The child count has to hold before child 0 is fetched, and the cast gives null for any other
    // kind of child, which the next assertion stops on.
    ASSERT_EQ(object.numChildren(), 1u);
    auto* picture = dynamic_cast<display::FrameSprite*>(object.getChildAt(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->numFrames(), c.frames);
    EXPECT_EQ(picture->frames()->front(), texture(c.vector, c.firstTexture));
    // The picture sits at the object's own origin, so rectangles measured from the picture size
    // need no further offset.
    EXPECT_EQ(picture->x, 0);
    EXPECT_EQ(picture->y, 0);
  }
}

TEST_F(ItemObjectTest, RectanglesComeFromThePictureSize) {
  // An edge is computed as fraction times size plus units. With a picture 100 wide, the left hole
  // piece spans 0 to 80, the right one 80 to 100, and the PC, inset by 20 on both sides, 20 to 80.
  struct Case {
    unsigned id;
    unsigned vector;
    unsigned texture;
    // left, top, right, bottom as fractions of w / h plus units
    double leftW, left, top, rightW, right, bottomH;
  };
  const std::vector<Case> cases = {
      {I::OBJ_GROUND_OFFICE, A::STAGE_OFFICE, 2, 0, 0, 0, 1, 0, 1},
      {I::OBJ_GROUND_OFFICE_LEFT_HOLE, A::STAGE_OFFICE, 3, 0, 0, 0, 0.8, 0, 1},
      {I::OBJ_GROUND_OFFICE_RIGHT_HOLE, A::STAGE_OFFICE, 3, 0.8, 0, 0, 1, 0, 1},
      {I::OBJ_GROUND_FLOREST_LEFT_HOLE, A::STAGE_HOBBIT_VET, 3, 0, 0, 0, 0.8, 0, 1},
      {I::OBJ_GROUND_FLOREST_RIGHT_HOLE, A::STAGE_HOBBIT_VET, 4, 0.8, 0, 0, 1, 0, 1},
      {I::OBJ_PC, A::STAGE_OFFICE, 4, 0, 20, 15, 1, -20, 1},
      {I::OBJ_BOOK, A::STAGE_OFFICE, 8, 0, 10, 10, 1, -10, 1},
      {I::OBJ_MOSNTER, A::STAGE_OFFICE, 12, 0, 20, 20, 1, -20, 1},
      {I::OBJ_SHELF, A::STAGE_OFFICE, 16, 0, 20, 0, 1, -20, 1},
      {I::OBJ_TREE_BIG, A::STAGE_HOBBIT_VET, 5, 0, 20, 0, 1, -20, 1},
      {I::OBJ_TREE_MID, A::STAGE_HOBBIT_VET, 14, 0, 20, 20, 1, -20, 1},
      {I::OBJ_TREE_SMALL, A::STAGE_HOBBIT_VET, 23, 0, 10, 10, 1, -10, 1},
      {I::OBJ_ITEM_NP, A::ITEM_NP_VET, 0, 0, 0, 0, 1, 0, 1},
      {I::OBJ_ITEM_SMALL_HEALTH, A::ITEM_HEALTH_VET, 0, 0, 0, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("object " + std::to_string(c.id));
    I object(c.id);
    // The size is read from the texture at run time, so redrawn art of another size needs no new
    // numbers here; only the insets and fractions are fixed.
    const double w = texture(c.vector, c.texture)->width();
    const double h = texture(c.vector, c.texture)->height();
    EXPECT_EQ(object.getPictureWidth(), w);
    EXPECT_EQ(object.getPictureHeight(), h);
    // Asserted before the rectangle at index 0 is read.
    ASSERT_EQ(object.getBoundRect().size(), 1u);
    const BoundRect expected{c.leftW * w + c.left, c.top, c.rightW * w + c.right, c.bottomH * h};
    EXPECT_EQ(object.getBoundRect()[0], expected);
  }
}

TEST_F(ItemObjectTest, IdsOutsideTheTablesBuildTheEmptyObject) {
  // An id without a table entry must neither fail nor throw: the object is built without a
  // picture, and the checks below describe that state.
  for (unsigned id : {I::OBJ_HOLE, 7u, 50u, 102u, 105u, 111u, 510u, 515u, 530u, 534u, 1001u, 99999u}) {
    SCOPED_TRACE("object " + std::to_string(id));
    I object(id);
    EXPECT_EQ(object.numChildren(), 0u);
    EXPECT_EQ(object.getType(), I::TYPE_NO);
    EXPECT_FALSE(object.hasAnimations());
    EXPECT_FALSE(object.getIsPlataform());
    EXPECT_TRUE(object.getIsAlive());
    // The list holds one rectangle of zero size instead of being empty, so code that reads the
    // first rectangle still finds one.
    EXPECT_EQ(object.getBoundRect(), (std::vector<BoundRect>{{0, 0, 0, 0}}));
    EXPECT_EQ(object.width(), 0);
    object.updateAnimation();  // harmless, though the run never steps it
    EXPECT_TRUE(object.visible);
  }
}

TEST_F(ItemObjectTest, TheRandomPointItemIsTheTenOrTheFifteenAboutEquallyOften) {
  platform::Random& random = platform::Platform::get().random();
  // A fixed seed makes the counts below the same in each run, so the tolerance cannot fail by
  // chance.
  random.seed(20240605);
  std::map<double, int> byPower;
  std::vector<unsigned> drawn;
  const int draws = 4000;
  for (int n = 0; n < draws; ++n) {
    I item(I::OBJ_ITEM_POINT_RANDOM);
    EXPECT_EQ(item.getType(), I::TYPE_POINT);
    ++byPower[item.getPower()];
    drawn.push_back(item.getId());
    // getId gives the id of the item that was drawn, not the random id passed in, so it tells
    // which texture vector the picture must come from.
    const unsigned vector = item.getId() == I::OBJ_ITEM_1 ? A::ITEM_POINT1_VET : A::ITEM_POINT2_VET;
    ASSERT_EQ(dynamic_cast<display::FrameSprite*>(item.getChildAt(0))->frames(), A::getInstance().getTextureVector(vector));
  }
  // Two distinct powers, together with both counts lying near half of the draws, rule out a third
  // kind of item.
  ASSERT_EQ(byPower.size(), 2u) << "only the 10 and the 15 point items";
  EXPECT_NEAR(byPower[10], draws / 2, 160);  // four standard deviations
  EXPECT_NEAR(byPower[15], draws / 2, 160);

  // The draw comes from the seedable source: the same seed, the same items.
  random.seed(20240605);
  // Replays the first 50 draws. Another user of the shared source between the seeding and this
  // loop would shift the sequence and break the match.
  for (int n = 0; n < 50; ++n) EXPECT_EQ(I(I::OBJ_ITEM_POINT_RANDOM).getId(), drawn[n]);
}

TEST_F(ItemObjectTest, ResetBringsAKilledItemBack) {
  for (unsigned id : {I::OBJ_ITEM_2, I::OBJ_ITEM_SMALL_HEALTH, I::OBJ_TREE_MID}) {
    SCOPED_TRACE("object " + std::to_string(id));
    I object(id);
    // Makes sure the object really went through its death and hid; otherwise the checks after
    // reset would say nothing about a revival.
    ASSERT_NE(kill(object).hiddenAtStep, 0u);
    object.reset();
    EXPECT_TRUE(object.visible);
    EXPECT_TRUE(object.getIsAlive());
    EXPECT_EQ(object.getCurrentAni(), I::ANI_ALIVE);
    // Reset goes to frame 0 for all three, even for the small health item, whose alive frame is 1;
    // that one moves to 1 with the following step.
    EXPECT_EQ(object.getFrame(), 0u);
    object.updateAnimation();
    EXPECT_EQ(object.getFrame(), id == I::OBJ_ITEM_SMALL_HEALTH ? 1u : 0u) << "the next step returns to the alive frame";
  }
}

}  // namespace
