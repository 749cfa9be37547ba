/*
 * Pins the starting records of the heroes and the pet, and how their prices and modifiers change
 * as levels are bought or restored. CharData and PetData are built from an id and then changed by
 * incLevel or restaureLevel, and the tests walk both through the same levels side by side. The
 * expected numbers are written out as literals, so a change to the game's balance has to be made
 * here as well.
 */
#include <gtest/gtest.h>

#include "util/CharData.h"
#include "util/PetData.h"

namespace {

// One row of expected values; id is what the CharData constructor gets, the rest is compared with
// its getters.
struct Hero {
  unsigned id;
  const char* name;
  const char* lema;
  double jump, hp, speed;
  bool locked;
  const char* unlockMessage;
};

TEST(CharDataTest, EachHeroStartsWithItsOwnRecord) {
  const std::vector<Hero> heroes = {
      {0, "Quib", "Lets go run!", 0.95, 1.1, 0.95, false, "unlock"},
      {1, "Velma", "Saw a ghost!", 0.98, 1.05, 0.97, false, "unlock"},
      {2, "Robo", "I am sad...", 0.92, 1.15, 0.93, true, "You need to have 100 QuibPowa to unlock"},
      {3, "Gimli", "Wait for me!", 0.9, 1.2, 0.9, true, "You need to set 20.000 score points to unlock"},
  };
  for (const Hero& hero : heroes) {
    SCOPED_TRACE(hero.name);
    const CharData record(hero.id);
    EXPECT_EQ(record.getName(), hero.name);
    EXPECT_EQ(record.getLema(), hero.lema);
    EXPECT_DOUBLE_EQ(record.getJumpMod(), hero.jump);
    EXPECT_DOUBLE_EQ(record.getHPMod(), hero.hp);
    EXPECT_DOUBLE_EQ(record.getSpeedMod(), hero.speed);
    EXPECT_EQ(record.getLocked(), hero.locked);
    EXPECT_EQ(record.getUnlockMessage(), hero.unlockMessage);
    EXPECT_EQ(record.getLevel(), 0u);
  }
}

// What the getters must return while the level is held, before the next purchase.
struct LevelStep {
  unsigned level;
  unsigned heroPrice, petPrice;
  double velmaHP;
  double petPause;
};

// Buying every level in turn: prices, the health bonus and the pet's shorter pause at each level.
TEST(ProgressionTest, PricesAndModifiersFollowTheLevel) {
  // The hero prices follow 10 + 7 x level squared and the pet prices 5 + 4 x level squared: level
  // 3 gives 10 + 63 = 73 and 5 + 36 = 41. Health gains 1/15 a level, and the pause loses 22, a
  // tenth of its first value.
  const std::vector<LevelStep> steps = {
      {0, 10, 5, 1.05, 220},
      {1, 17, 9, 1.05 + 1 / 15.0, 198},
      {2, 38, 21, 1.05 + 2 / 15.0, 176},
      {3, 73, 41, 1.05 + 3 / 15.0, 154},
      {4, 122, 69, 1.05 + 4 / 15.0, 132},
  };
  CharData velma(1);
  PetData saber(0);
  unsigned heroTotal = 0, petTotal = 0;
  for (const LevelStep& step : steps) {
    SCOPED_TRACE("level " + std::to_string(step.level));
    // An ASSERT, as all later values in the round depend on the level and would fail along with
    // it.
    ASSERT_EQ(velma.getLevel(), step.level);
    ASSERT_EQ(saber.getLevel(), step.level);
    EXPECT_EQ(velma.getNextLevelNP(), step.heroPrice);
    EXPECT_EQ(saber.getNextLevelNP(), step.petPrice);
    EXPECT_DOUBLE_EQ(velma.getHPMod(), step.velmaHP);
    EXPECT_DOUBLE_EQ(velma.getJumpMod(), 0.98) << "jump does not change with the level";
    EXPECT_DOUBLE_EQ(velma.getSpeedMod(), 0.97) << "speed does not change with the level";
    EXPECT_DOUBLE_EQ(saber.getActionTime(), step.petPause);
    // At the highest level there is nothing left to buy, so its price stays out of the totals: 10
    // + 17 + 38 + 73 = 138 and 5 + 9 + 21 + 41 = 76.
    if (step.level < CharData::MAX_LEVEL) {
      heroTotal += velma.getNextLevelNP();
      petTotal += saber.getNextLevelNP();
    }
    // In the last round this is the fifth purchase, made at level 4, which must change nothing.
    velma.incLevel();
    saber.incLevel();
  }
  EXPECT_EQ(heroTotal, 138u);
  EXPECT_EQ(petTotal, 76u);
  EXPECT_EQ(velma.getLevel(), 4u) << "a fifth purchase stays at the highest level";
  EXPECT_EQ(saber.getLevel(), 4u);
  EXPECT_NEAR(velma.getHPMod(), 1.3167, 1e-4);
}

TEST(ProgressionTest, RestoredLevelAboveTheHighestIsIgnored) {
  // Each pair is the restored level and the level expected after it. Both objects stand at 2
  // beforehand, so an ignored value shows as 2, while 0 shows that restoring may also lower the
  // level.
  const std::vector<std::pair<unsigned, unsigned>> restoredToLevel = {{5, 2}, {100, 2}, {4, 4}, {0, 0}, {3, 3}};
  for (const auto& [restored, expected] : restoredToLevel) {
    CharData hero(0);
    PetData pet(0);
    hero.incLevel();
    hero.incLevel();
    pet.incLevel();
    pet.incLevel();
    hero.restaureLevel(restored);
    pet.restaureLevel(restored);
    EXPECT_EQ(hero.getLevel(), expected) << "restored " << restored;
    EXPECT_EQ(pet.getLevel(), expected) << "restored " << restored;
  }
}

TEST(PetDataTest, ThePetStartsWithItsRecord) {
  const PetData saber(0);
  EXPECT_EQ(saber.getName(), "LightSaber");
  EXPECT_EQ(saber.getLema(), "vruummn");
  EXPECT_EQ(saber.getUnlockMessage(), "unlock");
  EXPECT_FALSE(saber.getLocked());
  EXPECT_EQ(saber.getLevel(), 0u);
}

}  // namespace
