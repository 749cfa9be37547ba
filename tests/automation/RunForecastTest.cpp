#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Screens/LandingCases.h"
#include "Screens/PlayTestSupport.h"
#include "automation/RunForecast.h"

// The built-in player's forecast against the run screen itself: frame by frame, the forecast must
// foresee what the run does, since both play by the same rules.
namespace {

using landing_cases::LANDINGS;
using play_test::cells;
using play_test::PlayHarness;
using SB = ScrollBlock;

constexpr unsigned NO = SB::OBJ_NO;
constexpr unsigned NONE = SB::ITEM_NO;

RunForecast::HeroShape heroShape() {
  CharObject probe(GameData::getInstance());
  RunForecast::HeroShape rects{};
  for (unsigned action = 0; action < rects.size(); ++action) {
    probe.currentAction = action;
    rects[action] = probe.getBoundRect();
  }
  return rects;
}

// What one frame did to the hero and to the items of the cells on stage (alive or taken, in the
// forecast's order: cells left to right, items in cell order).
struct Foreseen {
  RunForecast::Hero hero;
  std::vector<std::uint8_t> taken;
};

Foreseen foresee(const ScreenPlay& screen, std::size_t itemCount) {
  const RunForecast forecast = RunForecast::observe(screen, heroShape());
  Foreseen out{forecast.hero(), std::vector<std::uint8_t>(itemCount, 0)};
  const RunForecast::Liking liking;
  double gained = 0;
  forecast.step(out.hero, 0, false, true, &liking, &gained, &out.taken);
  return out;
}

std::vector<ItemObjectPtr> itemsOnStage(const ScreenPlay& screen) {
  std::vector<ItemObjectPtr> items;
  for (const ScrollBlockPtr& cell : screen.getStage().getOnStageGround()) {
    for (const ItemObjectPtr& item : cell->getItemObjs()) {
      if (item->getIsAlive() && !item->getBoundRect().empty()) items.push_back(item);
    }
  }
  return items;
}

// Foresees the next frame, runs it, and compares.
void expectForeseen(PlayHarness& play, const std::string& what) {
  const std::vector<ItemObjectPtr> items = itemsOnStage(*play.screen);
  const Foreseen foreseen = foresee(*play.screen, items.size());
  play.frame();
  const CharObject& hero = play.hero();
  EXPECT_EQ(foreseen.hero.onGround, hero.onGround) << what;
  EXPECT_EQ(foreseen.hero.spriteY, hero.getMC()->y) << what;
  EXPECT_DOUBLE_EQ(foreseen.hero.speedY, hero.currentSpeedY) << what;
  EXPECT_EQ(foreseen.hero.action, hero.currentAction) << what;
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(foreseen.taken[i] != 0, !items[i]->getIsAlive()) << what << " item " << i;
  }
}

// The cells come on stage where the case wants them before the frame, so that the forecast sees them all.
void layOnStage(PlayHarness& play, std::vector<ScrollBlockPtr> level, float firstX) {
  play.freeze();
  play.lay(std::move(level), firstX);
  play.screen->getStageManager().updateStage(0);
}

TEST(RunForecast, ForeseesEveryLandingOfTheRunScreensTable) {
  for (const landing_cases::Landing& c : LANDINGS) {
    PlayHarness play;
    layOnStage(play, cells({{c.ground, NO, NONE}, {SB::HOLE_BIG, NO, NONE}, {SB::HOLE_BIG, NO, NONE}}), c.cellX);
    play.airborne(c.feet, c.speed);
    expectForeseen(play, c.what);
    EXPECT_EQ(play.hero().onGround, c.lands) << c.what;
  }
}

TEST(RunForecast, ForeseesAnInvincibleHeroRunningOverHoles) {
  // Standing on the ground line over holes, invincible: gravity goes on working and the line holds
  // the feet for as long as the count lasts, then the hero falls.
  PlayHarness play;
  layOnStage(play, cells({{SB::HOLE_BIG, NO, NONE}, {SB::HOLE_BIG, NO, NONE}, {SB::HOLE_BIG, NO, NONE}}), 100);
  play.hero().invicibleCount = 5;
  play.hero().setFeetY(play.screen->getStage().getGroundFlor());
  play.hero().currentSpeedY = 0;
  play.hero().onGround = true;
  for (unsigned frame = 1; frame <= 7; ++frame) expectForeseen(play, "frame " + std::to_string(frame));
  EXPECT_FALSE(play.hero().onGround);
}

TEST(RunForecast, ForeseesThatOneFrameTakesTheItemsOfOneCellOnly) {
  // The hero reaches the second item of the first cell and the first of the next: the next waits a frame.
  PlayHarness play;
  layOnStage(play, cells({{SB::OFFICE_GROUND, NO, SB::ITEM_POINT_R_2_LOW}, {SB::OFFICE_GROUND, NO, SB::ITEM_POINT_R_2_LOW}}),
             100);
  expectForeseen(play, "first frame");
  expectForeseen(play, "second frame");
}

TEST(RunForecast, ForeseesTheCrashOfTheRunScreen) {
  PlayHarness play;
  layOnStage(play, cells({{SB::OFFICE_GROUND, NO, NONE}, {SB::OFFICE_GROUND, NO, NONE}, {SB::OFFICE_GROUND, SB::OBJ_PC, NONE}}),
             0);
  const RunForecast forecast = RunForecast::observe(*play.screen, heroShape());
  RunForecast::Hero hero = forecast.hero();
  const double healthBefore = play.hero().currentHP;
  EXPECT_EQ(forecast.step(hero, 0, false, true), RunForecast::Outcome::CRASHED);
  play.frame();
  EXPECT_LT(play.hero().currentHP, healthBefore);
}

}  // namespace
