/*
 * Drives the run through PlayHarness and checks what crashes, landings, pickups, draining health
 * and the end of a run do to the hero, the game data and the stage. A test lays cells, sets the
 * hero's fields or puts the hero in the air, steps frames and then reads the result. After
 * freeze() the cells stay in place and health does not drain; without it the ground scrolls 15 and
 * health drops 0.3 a frame. Counters already run down in the frame that sets them, so expected
 * values often include one step. Tests that need several runs build a new harness for each, so
 * that no health, points or game over carries across.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Manager/SoundManager.h"
#include "Screens/LandingCases.h"
#include "Screens/PlayTestSupport.h"
#include "helpers/TestNames.h"

// The run loop and its collision step in this process, on level cells laid by each test.
namespace {

using play_test::cells;
using play_test::PlayHarness;
using play_test::plainGround;
using landing_cases::Landing;
using landing_cases::LANDINGS;
using C = CharObject;
using SB = ScrollBlock;
using S = SoundManager;

constexpr unsigned G = SB::OFFICE_GROUND;
constexpr unsigned NO = SB::OBJ_NO;
constexpr unsigned NONE = SB::ITEM_NO;
constexpr double GROUND = 390;
constexpr double MAX_HP = 1100;

// True if the id occurs anywhere in the list; order and repeats do not matter.
bool played(const std::vector<unsigned>& sounds, unsigned id) {
  return std::find(sounds.begin(), sounds.end(), id) != sounds.end();
}

class ScreenPlayTest : public ::testing::Test {
 protected:
  // Must be declared before hero, which is a reference obtained from it.
  PlayHarness play;
  CharObject& hero = play.hero();
};

TEST_F(ScreenPlayTest, ACrashCostsTwoHundredAndThenOneSecondOfBlinkingInvincibility) {
  play.freeze();
  // The PC of the third cell stands in the running hero's way.
  play.lay(cells({{G, NO, NONE}, {G, NO, NONE}, {G, SB::OBJ_PC, NONE}}));
  play.frame();
  EXPECT_DOUBLE_EQ(hero.currentHP, MAX_HP - 200);
  // The crash frame has already taken one from 30. The hero is hidden at 29 and shown at 28, and
  // 28 further frames bring the count to zero, so the 31st frame is the first that can hurt again.
  EXPECT_EQ(hero.invicibleCount, 29u);
  EXPECT_FALSE(hero.getMC()->visible);
  EXPECT_TRUE(played(play.takeSounds(), S::SOUND_QUIB_CRASHED));
  play.frame();
  EXPECT_TRUE(hero.getMC()->visible);
  play.frames(28);
  EXPECT_EQ(hero.invicibleCount, 0u);
  EXPECT_DOUBLE_EQ(hero.currentHP, MAX_HP - 200);
  EXPECT_TRUE(hero.getMC()->visible);
  // The obstacle is still there: once the count is out it hurts again.
  play.frame();
  EXPECT_DOUBLE_EQ(hero.currentHP, MAX_HP - 400);
}

TEST_F(ScreenPlayTest, ACrashWithThirtyHealthLeftEndsTheRunInTheNextFrame) {
  play.freeze();
  play.lay(cells({{G, NO, NONE}, {G, NO, NONE}, {G, SB::OBJ_PC, NONE}}));
  hero.currentHP = 30;
  play.frame();
  // Health is not held at zero: 30 - 200 = -170. The hero also stays alive until the next frame
  // looks at the health, so between the two frames a living hero has negative health.
  EXPECT_DOUBLE_EQ(hero.currentHP, -170);
  EXPECT_TRUE(hero.alive);
  play.frame();
  EXPECT_FALSE(hero.alive);
  EXPECT_EQ(hero.currentAction, C::ACTION_DEAD);
  EXPECT_TRUE(play.screen->isGameOverShown());
  EXPECT_TRUE(hero.getMC()->visible);
  // The bar's width stops at zero; scaled directly, -170 would give a negative width.
  EXPECT_FLOAT_EQ(play.named("hpBarBar")->width(), 0);
}

TEST_F(ScreenPlayTest, TheWaitingPetCutsAnObstacleInItsReachAndTheHeroRunsThroughIt) {
  play.keepPetHome();
  PetObject& pet = play.screen->getPetObject();
  pet.x = 500;
  pet.setAction(PetObject::ACTION_WAIT);
  // Seven plain cells put the PC at index 7, in the pet's reach and well ahead of the hero. The
  // test keeps its own pointers to the cells, so it can still read them after they have scrolled
  // past.
  std::vector<ScrollBlockPtr> level = plainGround(7);
  level.push_back(std::make_shared<ScrollBlock>(G, SB::OBJ_PC));
  for (const ScrollBlockPtr& cell : plainGround(10)) level.push_back(cell);
  const ItemObjectPtr pc = level[7]->getObjObj();
  play.lay(level);
  play.frame();
  EXPECT_FALSE(pc->getIsAlive());
  EXPECT_EQ(pc->getCurrentAni(), ItemObject::ANI_DEAD);
  EXPECT_EQ(pet.currentAction, PetObject::ACTION_ACTION);
  EXPECT_EQ(pet.currentAni, PetObject::ANI_ACTION);
  // Far behind it the hero was not touched; running through the cut obstacle costs nothing either.
  play.frames(50);
  // 51 frames of 15 move the ground by 765. The cell's right edge is now behind the hero, which
  // proves that the hero really ran through it.
  EXPECT_LT(level[7]->getMC()->x + level[7]->width, hero.getMC()->x);
  // Only the drain is missing: 0.3 * 51 = 15.3. A crash would have taken 200 more.
  EXPECT_NEAR(hero.currentHP, MAX_HP - 0.3 * 51, 1e-9);
}

class LandingTest : public ::testing::TestWithParam<Landing> {};

TEST_P(LandingTest, TheFeetLandOnlyOnAPlatformRectangleWhileFalling) {
  const Landing& c = GetParam();
  PlayHarness play;
  play.freeze();
  // Holes follow the one piece of ground, so feet that miss it find nothing else to land on.
  play.lay(cells({{c.ground, NO, NONE}, {SB::HOLE_BIG, NO, NONE}, {SB::HOLE_BIG, NO, NONE}}), c.cellX);
  play.airborne(c.feet, c.speed);
  play.frame();
  CharObject& hero = play.hero();
  EXPECT_EQ(hero.onGround, c.lands) << c.what;
  // Feet that land are set to the ground's height exactly. Otherwise the speed first grows by 3.6
  // and then moves them: at a speed of 10 they would drop by 13.6 in this frame.
  EXPECT_NEAR(hero.getFeetPoint().y, c.lands ? GROUND : c.feet + c.speed + 3.6, 1e-4) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Ground, LandingTest, ::testing::ValuesIn(LANDINGS), test_names::ByWhat());

TEST_F(ScreenPlayTest, ARisingHeroPassesUpThroughTheGround) {
  play.freeze();
  play.lay(plainGround(10));
  // The feet are inside the ground's rectangle, and stay there on the way up.
  play.airborne(440, -10);
  // The speed goes from -10 to -6.4 and then to -2.8. Both are still upward, so the ground at 390
  // must not catch the feet although they are below its top edge.
  for (double feet : {440 - 6.4, 440 - 6.4 - 2.8}) {
    play.frame();
    EXPECT_FALSE(hero.onGround);
    EXPECT_NEAR(hero.getFeetPoint().y, feet, 1e-4);
  }
}

TEST_F(ScreenPlayTest, WhereTheGroundEndsUnderTheFeetTheHeroFallsFromTheNextFrame) {
  play.lay(plainGround(20));
  play.frames(5);
  ASSERT_TRUE(hero.onGround);
  // After the next scroll of 15 the piece's solid part reaches to x 212, then to 197.
  play.lay(cells({{SB::OFFICE_GROUND_LEFT_HOLE, NO, NONE}, {SB::HOLE_MID, NO, NONE}, {SB::OFFICE_GROUND_RIGHT_HOLE, NO, NONE},
                  {G, NO, NONE}, {G, NO, NONE}, {G, NO, NONE}, {G, NO, NONE}, {G, NO, NONE}}),
           195);
  play.frame();
  EXPECT_TRUE(hero.onGround);
  play.frame();
  EXPECT_FALSE(hero.onGround);
  // This frame only notes that the ground is gone. The feet first move in the next one, so their
  // height is still exactly 390.
  EXPECT_DOUBLE_EQ(hero.getFeetPoint().y, GROUND);
  play.frame();
  EXPECT_GT(hero.getFeetPoint().y, GROUND);
}

TEST_F(ScreenPlayTest, AnInvincibleHeroRunsOverHolesForAsLongAsTheCountLasts) {
  play.freeze();
  play.lay(cells({{SB::HOLE_BIG, NO, NONE}, {SB::HOLE_BIG, NO, NONE}, {SB::HOLE_BIG, NO, NONE}, {SB::HOLE_BIG, NO, NONE}}));
  hero.invicibleCount = 20;
  for (unsigned frame = 1; frame <= 20; ++frame) {
    play.frame();
    ASSERT_DOUBLE_EQ(hero.getFeetPoint().y, GROUND) << frame;
  }
  // The 20th frame began with a count of 1 and still held the hero up; this one begins at zero, so
  // the hole takes effect.
  play.frame();
  EXPECT_GT(hero.getFeetPoint().y, GROUND);
}

TEST_F(ScreenPlayTest, FeetBelowTheDeathLineEndTheRunAtSixHundredEightyOneNotAtSixHundredEighty) {
  for (const auto& [feet, over] : {std::pair{680.0, false}, std::pair{681.0, true}}) {
    // A run that is over cannot serve the next case, so each pair gets its own harness.
    PlayHarness run;
    run.freeze();
    run.lay(cells({{SB::HOLE_BIG, NO, NONE}, {SB::HOLE_BIG, NO, NONE}, {SB::HOLE_BIG, NO, NONE}, {SB::HOLE_BIG, NO, NONE}}));
    // The height given here is the one that counts, as it stands before the frame: gravity adds
    // 3.6 even from a speed of 0, yet feet that start at 680 survive.
    run.airborne(feet, 0);
    run.frame();
    EXPECT_EQ(run.hero().alive, !over) << feet;
    EXPECT_EQ(run.screen->isGameOverShown(), over) << feet;
  }
}

TEST_F(ScreenPlayTest, HealthRunsOutInTheFrameThatReachesMaxOverADrainAndTheNextFrameEndsTheRun) {
  play.keepPetHome();
  play.lay(plainGround(600));
  // 1100 / 0.3 = 3666.7: the 3667th frame takes the health to zero or below.
  play.frames(3666);
  // 3666 * 0.3 = 1099.8, which leaves 0.2; the next frame takes the health to about -0.1.
  EXPECT_GT(hero.currentHP, 0);
  play.frame();
  EXPECT_LE(hero.currentHP, 0);
  EXPECT_TRUE(hero.alive);
  play.frame();
  EXPECT_FALSE(hero.alive);
  // The speed keeps its value after the end of the run, so it cannot tell whether the stage is
  // moving. That is why the positions are compared below.
  EXPECT_EQ(play.screen->getStage().getStageSpeed(), -15);
  // The stage stands still once the run is over.
  const float x = play.screen->getStage().getOnStageGround().front()->getMC()->x;
  play.frames(3);
  EXPECT_EQ(play.screen->getStage().getOnStageGround().front()->getMC()->x, x);
  EXPECT_EQ(hero.getMC()->currentFrame(), 36u);
}

// quibsBefore is set up by the test; the other fields are what a single pickup must leave. The
// eighth takes the bar from 7 back to 0, pays 2000 points instead of 100 and starts both counters.
struct QuibPickup {
  unsigned quibsBefore;
  unsigned quibsAfter;
  unsigned points;
  int powaCount;
  unsigned invincible;
  unsigned sound;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// QuibPickup.
void PrintTo(const QuibPickup& c, std::ostream* out) {
  *out << "QuibPowa " << c.quibsBefore << " -> " << c.quibsAfter << ", " << c.points << " points";
}

// Test names within a suite must be unique, so two rows may not share the same quibsBefore.
std::string quibPickupName(const ::testing::TestParamInfo<QuibPickup>& info) {
  return "From" + std::to_string(info.param.quibsBefore) + "QuibPowa";
}

class QuibPickupTest : public ::testing::TestWithParam<QuibPickup> {};

TEST_P(QuibPickupTest, EachQuibPowaFillsTheBarAndTheEighthStartsPowerMode) {
  const QuibPickup& c = GetParam();
  PlayHarness play;
  play.freeze();
  // The low QuibPowa item of the cell lies across the running hero.
  play.lay(cells({{G, NO, SB::ITEM_NP_LOW}}), 160);
  CharObject& hero = play.hero();
  hero.currentQuibs = c.quibsBefore;
  // The wallet gains one on each pickup, also on the one that starts power mode, so 41 becomes 42
  // in all rows.
  play.gd.currentNP = 41;
  play.frame();
  EXPECT_EQ(hero.currentQuibs, c.quibsAfter);
  EXPECT_EQ(play.gd.currentNP, 42u);
  EXPECT_EQ(play.gd.currentPoints, c.points);
  // The frame's own countdown has already run once.
  EXPECT_EQ(hero.quibPowaCount, c.powaCount);
  EXPECT_EQ(hero.invicibleCount, c.invincible);
  EXPECT_TRUE(played(play.takeSounds(), c.sound));
  auto* bar = dynamic_cast<display::FrameSprite*>(play.named("quibPowerBar"));
  ASSERT_NE(bar, nullptr);
  // The bar's frame number equals the count, so it shows frame 0 again as soon as power mode
  // begins.
  EXPECT_EQ(bar->currentFrame(), c.quibsAfter);
}

const QuibPickup QUIB_PICKUPS[] = {
    {0, 1, 100, 0, 0, S::SOUND_ITEM_NP},
    {6, 7, 100, 0, 0, S::SOUND_ITEM_NP},
    {7, 0, 2000, 119, 143, S::SOUND_QUIB_POWER_COMPLETE},
};

INSTANTIATE_TEST_SUITE_P(Pickups, QuibPickupTest, ::testing::ValuesIn(QUIB_PICKUPS), quibPickupName);

TEST_F(ScreenPlayTest, BothItemsOfOneCellComeInOneFrameButTheNextCellWaitsAFrame) {
  play.freeze();
  // Two low point items per cell: the hero reaches the second of the first cell and the first of the next.
  play.lay(cells({{G, NO, SB::ITEM_POINT_R_2_LOW}, {G, NO, SB::ITEM_POINT_R_2_LOW}}), 100);
  const auto& first = play.screen->getStage().getStageGround()[0]->getItemObjs();
  const auto& second = play.screen->getStage().getStageGround()[1]->getItemObjs();
  play.frame();
  EXPECT_TRUE(first[0]->getIsAlive());
  EXPECT_FALSE(first[1]->getIsAlive());
  EXPECT_TRUE(second[0]->getIsAlive());
  // Exactly one item's worth: the next cell's item is within reach too, but must not have paid
  // yet.
  EXPECT_EQ(play.gd.currentPoints, static_cast<unsigned>(first[1]->getPower()));
  const std::vector<unsigned> sounds = play.takeSounds();
  EXPECT_TRUE(played(sounds, S::SOUND_PICK_ENERGY));
  EXPECT_FALSE(played(sounds, S::SOUND_ITEM_3));
  play.frame();
  EXPECT_FALSE(second[0]->getIsAlive());
  EXPECT_EQ(second[0]->getCurrentAni(), ItemObject::ANI_DEAD);

  // A new run starts from zero points, which the exact sum below depends on.
  PlayHarness both;
  both.freeze();
  both.lay(cells({{G, NO, SB::ITEM_POINT_R_2_LOW}}), 150);
  both.frame();
  const auto& items = both.screen->getStage().getStageGround()[0]->getItemObjs();
  EXPECT_FALSE(items[0]->getIsAlive());
  EXPECT_FALSE(items[1]->getIsAlive());
  EXPECT_EQ(both.gd.currentPoints, static_cast<unsigned>(items[0]->getPower() + items[1]->getPower()));
}

TEST_F(ScreenPlayTest, AHealthItemHealsByItsShareUpToTheMaximum) {
  // The item heals a fifth of the maximum, 220: 500 becomes 720, and 1000 would become 1220 but
  // stops at 1100. At full health it is still used up and still sounds.
  for (const auto& [before, after] : {std::pair{500.0, 720.0}, std::pair{1000.0, MAX_HP}, std::pair{MAX_HP, MAX_HP}}) {
    PlayHarness run;
    run.freeze();
    // The small health item floats 120 above the ground: the hero is in the air across it.
    run.lay(cells({{G, NO, SB::ITEM_SMALL_HEAL_MID}}), 160);
    // Gravity adds 3.6 before the move, so the speed becomes 0 and the feet stay at 300 for this
    // one frame.
    run.airborne(300, -3.6);
    run.hero().currentHP = before;
    run.frame();
    const ItemObjectPtr& item = run.screen->getStage().getStageGround()[0]->getItemObjs().front();
    EXPECT_DOUBLE_EQ(run.hero().currentHP, after) << before;
    EXPECT_FALSE(item->getIsAlive());
    EXPECT_EQ(item->getCurrentAni(), ItemObject::ANI_DEAD);
    EXPECT_TRUE(played(run.takeSounds(), S::SOUND_ITEM_HP)) << before;
  }
}

TEST_F(ScreenPlayTest, PlayAgainKeepsTheWalletAndThePowerModeAndInvincibilityFramesLeft) {
  play.lay(plainGround(40));
  play.frames(3);
  hero.quibPowaCount = 50;
  hero.invicibleCount = 60;
  hero.currentQuibs = 3;
  play.gd.currentNP = 9;
  play.gd.currentPoints = 1234;
  hero.currentHP = 0;
  play.frame();
  ASSERT_FALSE(hero.alive);
  // The frame of the game over still counts down once; the frames after it do not.
  EXPECT_EQ(hero.quibPowaCount, 49);
  EXPECT_EQ(hero.invicibleCount, 59u);
  // The game over shows the hero even though 59 invincible frames remain.
  EXPECT_TRUE(hero.getMC()->visible);
  play.frames(5);
  EXPECT_EQ(hero.quibPowaCount, 49);
  ASSERT_TRUE(play.tap("btnPlay"));
  EXPECT_FALSE(play.screen->isGameOverShown());
  EXPECT_TRUE(hero.alive);
  EXPECT_EQ(hero.currentAction, C::ACTION_RUNNING);
  EXPECT_EQ(hero.currentAni, C::ANI_RUN);
  EXPECT_EQ(hero.currentQuibs, 0u);
  EXPECT_EQ(hero.quibPowaCount, 49);
  EXPECT_EQ(hero.invicibleCount, 59u);
  EXPECT_EQ(play.gd.currentNP, 9u);
  EXPECT_EQ(play.gd.currentPoints, 0u);
  EXPECT_DOUBLE_EQ(hero.getFeetPoint().y, GROUND);
  play.frame();
  // Health is already 1099.7, which would give about 119.97, so the bar shows the health from
  // before this frame's drain.
  EXPECT_FLOAT_EQ(play.named("hpBarBar")->width(), 120);
  // The run loop stayed registered once: one frame, one drain.
  EXPECT_DOUBLE_EQ(hero.currentHP, MAX_HP - 0.3);
  EXPECT_EQ(dynamic_cast<display::FrameSprite*>(play.named("quibPowerBar"))->currentFrame(), 0u);
  // Power mode goes on where it was: twice the hero's speed, held to the most a frame may scroll.
  EXPECT_EQ(play.screen->getStage().getStageSpeed(), -30);
}

}  // namespace
