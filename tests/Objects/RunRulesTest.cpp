/*
 * Checks the run's rules as pure functions of numbers and rectangles: overlap, landing, falling,
 * crashing, striking, the end of the run and the scroll step. Vertical values grow downwards, so
 * falling means a positive speed and a larger y is lower on the screen. Most tests walk a table of
 * cases whose label or inputs are printed on failure.
 */
#include <gtest/gtest.h>

#include "Objects/RunRules.h"
#include "util/EdgeCases.h"

// The run's rules over plain numbers, without a screen.
namespace {

using edge_cases::RECT_CASES;

TEST(RunRules, OverlapFollowsTheEdgeTableOnceTheOriginsArePlaced) {
  for (const auto& c : RECT_CASES) {
    // Rectangles are stored relative to their owner, so both are moved to their origins before
    // they can be compared.
    const BoundRect a = RunRules::placed(c.originA.x, c.originA.y, c.a);
    const BoundRect b = RunRules::placed(c.originB.x, c.originB.y, c.b);
    EXPECT_EQ(RunRules::overlaps(a, b), c.overlap) << c.what;
    // Pick-ups take what the hero's body overlaps, by the same edges.
    EXPECT_EQ(RunRules::picksUp(a, b), c.overlap) << c.what;
  }
}

TEST(RunRules, FeetLandOnlyWhileFallingAndInsideThePlatformEdgesIncluded) {
  // Left 178, top 390, right 210, bottom 490. The rows test the corners themselves, which count as
  // inside, and points one unit beyond an edge, which do not; a speed of 0 is not falling.
  const BoundRect piece{178, 390, 210, 490};
  struct {
    double speedY, x, y;
    bool lands;
  } cases[] = {
      {0.4, 178, 390, true},   {0.4, 210, 490, true},  {30, 190, 430, true},  {0.4, 177, 390, false},
      {0.4, 211, 390, false},  {0.4, 200, 389, false}, {0.4, 200, 491, false}, {0, 190, 430, false},
      {-12, 190, 430, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunRules::lands(c.speedY, c.x, c.y, piece), c.lands) << c.speedY << " at " << c.x << "," << c.y;
  }
}

struct FallCase {
  const char* what;
  float spriteY;
  double speedY;
  bool invincible;
  bool dead;
  float spriteYAfter;
  double speedYAfter;
};

// Feet 125 below the sprite's top, the ground line at 390, the death line at 480.
const FallCase FALLS[] = {
    {"gravity adds to the speed, the sprite moves by the new speed", 100, 0, false, false, 103.6f, 3.6},
    {"the speed is capped", 100, 29, false, false, 130, 30},
    {"above the line nothing holds the hero", 200, 10, true, true, 213.6f, 13.6},
    {"an invincible hero is held on the ground line", 262, 10, true, false, 265, 13.6},
    {"a falling hero passes the ground line", 262, 10, false, false, 275.6f, 13.6},
    {"a hero who died in the air comes down on the line", 262, 10, false, true, 265, 13.6},
    {"a hero who died in a hole falls on", 350, 10, false, true, 363.6f, 13.6},
};

TEST(RunRules, OneFrameOfGravity) {
  for (const FallCase& c : FALLS) {
    RunRules::Body body{c.spriteY, c.speedY};
    // The speed gains 3.6 a frame, up to 30: 29 becomes 30, not 32.6. From 262 at speed 10 the
    // sprite would reach 275.6, with its feet at 400.6; where the line holds, it is set to 390 -
    // 125 = 265, but the speed stays 13.6. In the last row the feet start at 475, already below
    // the line, so it no longer catches them.
    RunRules::fall(body, 125, 390, 480, c.invincible, c.dead);
    EXPECT_FLOAT_EQ(body.spriteY, c.spriteYAfter) << c.what;
    EXPECT_DOUBLE_EQ(body.speedY, c.speedYAfter) << c.what;
  }
}

TEST(RunRules, CrashStrikeAndTheEndOfTheRun) {
  const BoundRect obstacle{300, 330, 340, 390};
  const BoundRect touching{280, 300, 310, 400};
  const BoundRect apart{100, 300, 150, 400};
  EXPECT_TRUE(RunRules::crashes(touching, 0, obstacle));
  EXPECT_FALSE(RunRules::crashes(touching, 1, obstacle)) << "invincible";
  EXPECT_FALSE(RunRules::crashes(std::nullopt, 0, obstacle)) << "an action without a body";
  EXPECT_FALSE(RunRules::crashes(apart, 0, obstacle));
  EXPECT_TRUE(RunRules::strikes(true, false, touching, obstacle));
  EXPECT_FALSE(RunRules::strikes(false, false, touching, obstacle)) << "a pet not waiting";
  EXPECT_FALSE(RunRules::strikes(true, true, touching, obstacle)) << "the stage-change marker";
  EXPECT_FALSE(RunRules::strikes(true, false, apart, obstacle));
  // The death line itself is still alive; only beyond it, or with the first value at 0, does the
  // run end.
  EXPECT_FALSE(RunRules::isOver(1, 480, 480));
  EXPECT_TRUE(RunRules::isOver(1, 480.5, 480));
  EXPECT_TRUE(RunRules::isOver(0, 390, 480));
}

TEST(RunRules, TheScrollMovesByWholeStepsAndAtMostTheLargestOne) {
  struct {
    double speed, step;
  } cases[] = {{-15, -15}, {-15.4, -15}, {-15.5, -15}, {-15.6, -16}, {-29.9, -30}, {-30, -30}, {-4000, -30}, {0, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RunRules::scrollStep(c.speed), c.step) << c.speed;
  EXPECT_DOUBLE_EQ(RunRules::speedMulti(0.95, false), 0.95);
  EXPECT_DOUBLE_EQ(RunRules::speedMulti(0.95, true), 1.9);
}

}  // namespace
