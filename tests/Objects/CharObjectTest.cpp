/*
 * Checks the hero object: the figures it gets from the chosen hero and level, the sounds and
 * frames it plays, and how its action governs animation and bounds. heroAt() writes the choice
 * into the game data and builds a hero from it, and the tests then work on that hero directly.
 * Action and animation are set separately, and their order matters once the hero is dead. Most
 * expected values stand in tables indexed by hero, level, slot or action number, so the order of
 * rows and columns must follow those constants.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Manager/SoundManager.h"
#include "Objects/CharObject.h"
#include "Objects/RunTestSupport.h"
#include "automation/Json.h"
#include "automation/JsonStateSink.h"

namespace {

using C = CharObject;

class CharObjectTest : public ::testing::Test, protected run_test::OwnStore {
 protected:
  void SetUp() override { run_test::ensureRunAssets(); }

  CharObject heroAt(unsigned hero, unsigned level) {
    // The choice and the level must be in the data before the hero is built, since the constructor
    // takes its figures from there.
    data.charSelected = hero;
    data.charsData[hero].restaureLevel(level);
    return CharObject(data);
  }

  static std::vector<std::size_t> framesAfter(CharObject& hero, unsigned steps) {
    std::vector<std::size_t> frames;
    for (unsigned i = 0; i < steps; ++i) {
      // Steps first and reads afterwards, so the start frame itself is not in the result.
      hero.updateAnimation();
      frames.push_back(hero.getMC()->currentFrame());
    }
    return frames;
  }
};

TEST_F(CharObjectTest, MaximumHealthIsTheWholePartOfTheProductForEveryHeroAndLevel) {
  // Robo at level 3: 1.15 + 3 / 15 falls just short of 1.35, so the cut gives 1349.
  const std::array<std::array<unsigned, 5>, 4> expected{{
      {1100, 1166, 1233, 1300, 1366},  // Quib
      {1050, 1116, 1183, 1250, 1316},  // Velma
      {1150, 1216, 1283, 1349, 1416},  // Robo
      {1200, 1266, 1333, 1400, 1466},  // Gimli
  }};
  // The product is 1000 * (hero's share + level / 15), cut to a whole number. Quib at level 1 has
  // 1.1 + 1 / 15, giving 1166.67 and so 1166. A higher MAX_LEVEL needs another column in the
  // table.
  for (unsigned hero = 0; hero < expected.size(); ++hero) {
    for (unsigned level = 0; level <= CharData::MAX_LEVEL; ++level) {
      EXPECT_EQ(heroAt(hero, level).getMaxHP(), expected[hero][level]) << "hero " << hero << " level " << level;
    }
  }
}

TEST_F(CharObjectTest, EachHeroHasItsOwnSheetJumpPowerAndSpeed) {
  struct Row {
    unsigned hero;
    unsigned sheet;
    double jumpPower;
    double speed;
  };
  const std::array<Row, 4> rows{{
      {GameData::CHAR_QUIB, AssetsManager::SPRITE_QUIB_VET, 32.3, 0.95},
      {GameData::CHAR_VELMA, AssetsManager::SPRITE_VELMA_VET, 33.32, 0.97},
      {GameData::CHAR_ROBO, AssetsManager::SPRITE_ROBO_VET, 31.28, 0.93},
      {GameData::CHAR_GIMLI, AssetsManager::SPRITE_GIMLI_VET, 30.6, 0.9},
  }};
  for (const Row& row : rows) {
    CharObject hero = heroAt(row.hero, 2);
    EXPECT_EQ(hero.getMC()->frames(), AssetsManager::getInstance().getTextureVector(row.sheet)) << row.hero;
    EXPECT_DOUBLE_EQ(hero.getJumpPower(), row.jumpPower) << row.hero;
    // This is the share outside power mode. Quib has 0.95 here at level 2 and also at level 0 in
    // the power mode test, so his level does not change it.
    EXPECT_DOUBLE_EQ(hero.getSpeedMulti(), row.speed) << row.hero;
    EXPECT_EQ(hero.getQuibPowaTime(), 120u);
  }
}

TEST_F(CharObjectTest, SoundSlotsPlayEachHerosOwnVoiceAndVelmaBorrowsQuibs) {
  using S = SoundManager;
  const std::array<std::array<unsigned, 4>, 4> expected{{
      {S::SOUND_QUIB_JUMP, S::SOUND_QUIB_SLIDE, S::SOUND_QUIB_CRASHED, S::SOUND_QUIB_DEATH},
      {S::SOUND_QUIB_JUMP, S::SOUND_QUIB_SLIDE, S::SOUND_QUIB_CRASHED, S::SOUND_QUIB_DEATH},
      {S::COUND_MARVIN_JUMP, S::COUND_MARVIN_SLIDE, S::COUND_MARVIN_CRASHED, S::COUND_MARVIN_DEATH},
      {S::SOUND_GIMLI_JUMP, S::SOUND_GIMLI_SLIDE, S::SOUND_GIMLI_CRASHED, S::SOUND_GIMLI_DEATH},
  }};
  // Sounds are collected in a place shared with other tests, so leftovers are taken out before the
  // first comparison.
  run_test::takeGameSounds();
  for (unsigned hero = 0; hero < expected.size(); ++hero) {
    CharObject built = heroAt(hero, 0);
    for (unsigned slot = C::SOUND_JUMP; slot <= C::SOUND_DEATH; ++slot) {
      built.playSound(slot);
      // Taking the list after each play empties it, so a single entry also shows that the slot
      // played one sound and no more.
      EXPECT_EQ(run_test::takeGameSounds(), std::vector<unsigned>{expected[hero][slot]}) << "hero " << hero << " slot " << slot;
    }
  }
}

TEST_F(CharObjectTest, PowerModeDoublesTheSpeedShareOnlyWhileItLasts) {
  CharObject hero = heroAt(GameData::CHAR_QUIB, 0);
  // One remaining count is enough for the double share, 2 * 0.95 = 1.9; at 0 it is gone at once.
  hero.quibPowaCount = 1;
  EXPECT_DOUBLE_EQ(hero.getSpeedMulti(), 1.9);
  hero.quibPowaCount = 0;
  EXPECT_DOUBLE_EQ(hero.getSpeedMulti(), 0.95);
}

TEST_F(CharObjectTest, AnimationsStepByTheHerosRuleShowingTheLoopsLastFrame) {
  struct Row {
    unsigned ani;
    std::vector<std::size_t> frames;  // after each step from the start frame
  };
  // A loop need not return to its start frame. The jump runs on from frame 8 to 13 and then
  // repeats 10 to 13; the slice repeats 27 to 31. The double jump and the death stop on their last
  // frames, 23 and 38.
  const std::vector<Row> rows = {
      {C::ANI_STAND, {1, 1, 1}},
      {C::ANI_RUN, {1, 2, 3, 4, 5, 6, 7, 0, 1}},
      {C::ANI_JUMP, {9, 10, 11, 12, 13, 10, 11, 12, 13, 10}},
      {C::ANI_DOUBLE_JUMP, {15, 16, 17, 18, 19, 20, 21, 22, 23, 23, 23}},
      {C::ANI_SLICE, {25, 26, 27, 28, 29, 30, 31, 27, 28}},
      {C::ANI_DEAD, {33, 34, 35, 36, 37, 38, 38, 38}},
  };
  CharObject hero = heroAt(GameData::CHAR_GIMLI, 0);
  ASSERT_EQ(hero.getMC()->numFrames(), 39u);
  for (const Row& row : rows) {
    hero.setAnimation(row.ani);
    EXPECT_EQ(hero.currentAni, row.ani);
    EXPECT_EQ(framesAfter(hero, static_cast<unsigned>(row.frames.size())), row.frames) << "animation " << row.ani;
  }
}

TEST_F(CharObjectTest, ADeadHeroKeepsItsDeathAnimationUntilTheActionChanges) {
  CharObject hero = heroAt(GameData::CHAR_QUIB, 0);
  // Game over sets the animation before the action.
  hero.setAnimation(C::ANI_DEAD);
  // From here setAnimation() is ignored, which is why the death animation had to be set first.
  hero.currentAction = C::ACTION_DEAD;
  framesAfter(hero, 3);
  hero.setAnimation(C::ANI_RUN);
  EXPECT_EQ(hero.currentAni, C::ANI_DEAD);
  // Three steps from start frame 32 lead to 35. The refused call must not rewind it either.
  EXPECT_EQ(hero.getMC()->currentFrame(), 35u);
  EXPECT_FALSE(hero.getBoundRect().has_value());

  // The restart changes the action first, so its animation takes.
  hero.currentAction = C::ACTION_RUNNING;
  hero.setAnimation(C::ANI_RUN);
  EXPECT_EQ(hero.currentAni, C::ANI_RUN);
  EXPECT_EQ(hero.getMC()->currentFrame(), 0u);
}

TEST_F(CharObjectTest, BoundRectangleFollowsTheAction) {
  CharObject hero = heroAt(GameData::CHAR_VELMA, 0);
  // Indexed by action number from ACTION_STAND to ACTION_SLICE. The dead action has no row because
  // it gives no rectangle at all.
  const std::array<BoundRect, 4> expected{{
      {35, 20, 100, 128},
      {35, 20, 85, 128},
      {35, 20, 100, 110},
      {15, 70, 110, 128},
  }};
  for (unsigned action = C::ACTION_STAND; action <= C::ACTION_SLICE; ++action) {
    hero.currentAction = action;
    ASSERT_TRUE(hero.getBoundRect().has_value());
    EXPECT_EQ(*hero.getBoundRect(), expected[action]) << "action " << action;
  }
}

TEST_F(CharObjectTest, FeetPlacementMovesTheSpriteByTheGroundPoint) {
  CharObject hero = heroAt(GameData::CHAR_ROBO, 0);
  // Feet positions are turned into sprite positions by taking off the ground point (64, 125): 390
  // - 125 = 265 and 210 - 64 = 146.
  hero.setFeetY(390);
  hero.setFeetX(210);
  EXPECT_FLOAT_EQ(hero.getMC()->y, 265);
  EXPECT_FLOAT_EQ(hero.getMC()->x, 146);
  EXPECT_FLOAT_EQ(hero.getFeetPoint().y, 390);
  EXPECT_FLOAT_EQ(hero.getFeetPoint().x, 210);
  hero.incY(-7.5);
  hero.incX(4);
  EXPECT_FLOAT_EQ(hero.getFeetPoint().y, 382.5);
  EXPECT_FLOAT_EQ(hero.getFeetPoint().x, 214);
  // The ground point itself is not moved by any of this.
  EXPECT_FLOAT_EQ(hero.getGroundPoint().x, 64);
  EXPECT_FLOAT_EQ(hero.getGroundPoint().y, 125);
}

TEST_F(CharObjectTest, TraceCarriesTheStateUnderTheGamesNames) {
  CharObject hero = heroAt(GameData::CHAR_QUIB, 1);
  hero.currentAction = C::ACTION_JUMP;
  hero.setAnimation(C::ANI_JUMP);
  // Sets the height alone, so the trace shows y 265 with feetY 390 while x remains 0.
  hero.setFeetY(390);
  hero.currentSpeedY = -32.3;
  hero.invicibleCount = 30;
  automation::Json line;
  automation::JsonStateSink(line).putObject("hero", [&](StateSink& state) { hero.trace(state); });
  // The whole text is compared, so the order of the keys and the way numbers are written count as
  // well. Frame 8 is the jump's start frame, as no step was made. Level 1 raises maxHP to 1166,
  // but currentHP is still 1000.
  EXPECT_EQ(line.dump(),
            "{\"hero\":{\"currentAction\":2,\"currentAni\":2,\"frame\":8,\"x\":0,\"y\":265,\"feetY\":390,"
            "\"currentSpeedY\":-32.3,\"onGround\":false,\"currentHP\":1000,\"maxHP\":1166,\"invicibleCount\":30,"
            "\"quibPowaCount\":0,\"currentQuibs\":0,\"doubleJumpAvalible\":true,\"alive\":true,\"visible\":true}}");
}

}  // namespace
