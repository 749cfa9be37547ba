/*
 * Checks what the game-over popup shows and records at exact frame numbers, counted from its last
 * update() call. The tests go through shownFor, which sets the run's points in the shared game
 * data, puts a popup on the stage, starts it and steps it; run then steps it further and gathers
 * the sounds started. Frame 91 is the record step, so tests stop at 90 to see the state before it
 * and run one more frame to see the score table, badge or lock change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameData/GameData.h"
#include "Objects/RunTestSupport.h"
#include "Screens/Popup.h"
#include "platform/display/Stage.h"

// The game-over popup on a stage of its own, frame by frame.
namespace {

class PopupTest : public ::testing::Test {
 protected:
  // The game data is shared, so what a run can change is saved first. Blank scores make place 0
  // read 0 unless a test fills the table, and taking the sounds here drops those left from
  // earlier.
  void SetUp() override {
    run_test::ensureRunAssets();
    run_test::takeGameSounds();
    scoresWere = gd.getScoreVet();
    pointsWere = gd.currentPoints;
    walletWere = gd.currentNP;
    for (Score& entry : gd.getScoreVet()) entry = Score();
  }
  void TearDown() override {
    gd.getScoreVet() = scoresWere;
    gd.currentPoints = pointsWere;
    gd.currentNP = walletWere;
    // The locks are not put back to saved values: both characters end up locked, whatever they
    // were before.
    gd.charsData[GameData::CHAR_GIMLI].restaureLock(true);
    gd.charsData[GameData::CHAR_ROBO].restaureLock(true);
  }

  // The popup as the run screen shows it at game over, after `frames` frames.
  std::shared_ptr<Popup> shownFor(unsigned points, unsigned frames) {
    // The points must be in place before update() starts the popup, as the count is made from
    // them.
    gd.currentPoints = points;
    auto popup = std::make_shared<Popup>([this] { ++plays; }, nullptr);
    stage->addScene(popup);
    popup->update();
    run(frames);
    return popup;
  }
  void run(unsigned frames) {
    for (unsigned i = 0; i < frames; ++i) {
      stage->dispatchEnterFrame();
      // Sounds are taken after each frame and added up, so a count over them covers the whole
      // test, not just the last call to run.
      const std::vector<unsigned> started = run_test::takeGameSounds();
      sounds.insert(sounds.end(), started.begin(), started.end());
    }
  }

  GameData& gd = run_test::sharedGameData();
  std::shared_ptr<display::Stage> stage = std::make_shared<display::Stage>();
  std::vector<Score> scoresWere;
  unsigned pointsWere = 0;
  unsigned walletWere = 0;
  unsigned plays = 0;
  std::vector<unsigned> sounds;
};

// The frame is the number of frames run after update(). With 510 points the step is 20, so frame
// 88, the 26th step, shows 520 and frame 89 falls back to 510.
struct CountUp {
  unsigned points;
  unsigned frame;
  const char* label;
};

// The count climbs by the whole part of a 25th of the points from frame 63 and comes back to the
// points when it overshoots; the record step shows them exactly.
const CountUp COUNT_UPS[] = {
    {500, 62, "0"},   {500, 63, "20"},  {500, 86, "480"}, {500, 87, "500"}, {510, 88, "520"},
    {510, 89, "510"}, {30, 63, "1"},    {30, 90, "28"},   {30, 91, "30"},   {24, 90, "0"},
    {24, 91, "24"},   {0, 91, "0"},
};

void PrintTo(const CountUp& c, std::ostream* out) {
  *out << c.points << " points on frame " << c.frame << " show \"" << c.label << '"';
}

// Test names must be unique within the suite, so no two rows may share both points and frame.
std::string countUpName(const ::testing::TestParamInfo<CountUp>& info) {
  return std::to_string(info.param.points) + "PointsOnFrame" + std::to_string(info.param.frame);
}

class PopupCountUpTest : public PopupTest, public ::testing::WithParamInterface<CountUp> {};

TEST_P(PopupCountUpTest, TheLabelShowsTheCountOfThatFrame) {
  const CountUp& c = GetParam();
  auto popup = shownFor(c.points, c.frame);
  EXPECT_EQ(popup->getLabel(), c.label) << c.points << " on frame " << c.frame;
}

INSTANTIATE_TEST_SUITE_P(Frames, PopupCountUpTest, ::testing::ValuesIn(COUNT_UPS), countUpName);

TEST_F(PopupTest, TheBestLabelShowsTheBestFromBeforeTheRunEvenWhenTheRunBeatsIt) {
  Score best;
  best.score = 300;
  gd.setScore(best);
  auto popup = shownFor(900, 90);
  auto* label = dynamic_cast<display::TextField*>(stage->findNamed("bestPointsLabel", display::Stage::TOPMOST));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "300");
  run(1);
  EXPECT_EQ(gd.getScore(0).score, 900u);
  EXPECT_EQ(gd.getScore(1).score, 300u);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundManager::SOUND_BEST_SCORRE), 1);
  // Recorded once: the popup stays as it is until a button is used.
  run(30);
  // The frame count stops at 91, and an empty third place shows that the 30 extra frames added no
  // further entry.
  EXPECT_EQ(popup->getTimeCount(), 91u);
  EXPECT_EQ(gd.getScore(2).score, 0u);
}

struct NewBest {
  const char* name;
  std::vector<unsigned> table;
  unsigned points;
  bool badge;
};

class PopupNewBestTest : public PopupTest, public ::testing::WithParamInterface<NewBest> {};

TEST_P(PopupNewBestTest, TheBadgePopsInBesideTheOldBestAtTheRecordStepOnlyWhenTheRunBeatIt) {
  const NewBest& c = GetParam();
  for (unsigned score : c.table) {
    Score entry;
    entry.score = score;
    gd.setScore(entry);
  }
  // Read before the popup runs, because the record step may put this run in place 0. An empty
  // table gives "0".
  const std::string oldBest = std::to_string(gd.getScore(0).score);
  auto popup = shownFor(c.points, 90);
  const PopBadge& badge = popup->getNewBestBadge();
  EXPECT_FALSE(badge.visible) << "nothing before the record step";
  run(1);
  ASSERT_EQ(badge.visible, c.badge);
  auto* label = dynamic_cast<display::TextField*>(stage->findNamed("bestPointsLabel", display::Stage::TOPMOST));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), oldBest) << "the label keeps the best from before the run";
  if (!c.badge) return;
  // It pops: small first, past its size, then settled, to the right of the best label.
  EXPECT_LT(badge.scaleX, 1);
  // The overshoot lasts only some frames, so the largest scale over ten frames is kept instead of
  // testing one chosen frame.
  float largest = 0;
  for (int n = 0; n < 10; ++n) {
    run(1);
    largest = std::max(largest, badge.scaleX);
  }
  EXPECT_GT(largest, 1);
  EXPECT_TRUE(badge.isSettled());
  EXPECT_FLOAT_EQ(badge.scaleX, 1);
  EXPECT_GT(badge.x, label->x + label->width() / 2);
  EXPECT_EQ(stage->findNamed("newBestBadge", display::Stage::TOPMOST), &badge);
  // The next game over starts without it.
  popup->update();
  EXPECT_FALSE(badge.visible);
}

// Only a score strictly above the old best earns the badge: 301 beats 300, but 300 does not. A run
// of 500 between 900 and 100 gets none either.
const NewBest NEW_BESTS[] = {
    {"firstRunWithPoints", {}, 505, true},
    {"beatsTheBest", {300}, 301, true},
    {"equalsTheBest", {300}, 300, false},
    {"secondPlaceOnly", {900, 100}, 500, false},
    {"noPoints", {}, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Runs, PopupNewBestTest, ::testing::ValuesIn(NEW_BESTS),
                         [](const ::testing::TestParamInfo<NewBest>& info) { return std::string(info.param.name); });

TEST_F(PopupTest, ARunOfNoPointsIsNotRecordedAndPlaysNoBestScoreSound) {
  shownFor(0, 91);
  EXPECT_EQ(gd.getScore(0).score, 0u);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundManager::SOUND_BEST_SCORRE), 0);
}

TEST_F(PopupTest, GimliTakesMoreThanTwentyThousandPoints) {
  for (const auto& [points, locked] : {std::pair{20000u, true}, std::pair{20001u, false}}) {
    // Locked again on each pass, so the result comes from that pass's points alone. The limit is
    // exclusive: 20000 leaves the lock, 20001 opens it.
    gd.charsData[GameData::CHAR_GIMLI].restaureLock(true);
    auto popup = shownFor(points, 91);
    EXPECT_EQ(gd.charsData[GameData::CHAR_GIMLI].getLocked(), locked) << points;
    popup->removeFromParent();
  }
}

TEST_F(PopupTest, PlayAgainBeforeTheRecordLeavesTheRunUnrecordedAndTheNextShowStartsAfresh) {
  auto popup = shownFor(700, 70);
  stage->removeChild(popup.get());
  // Off the stage the popup gets no frames. Had it gone on counting, 70 + 40 would have passed the
  // record step at 91.
  run(40);
  EXPECT_EQ(gd.getScore(0).score, 0u);
  EXPECT_EQ(popup->getTimeCount(), 70u);
  stage->addScene(popup);
  // Adding the popup back is not enough: update() starts the slide, label and frame count over, so
  // the record again needs a full 91 frames.
  popup->update();
  EXPECT_FLOAT_EQ(popup->x, 800);
  EXPECT_EQ(popup->getLabel(), "0");
  run(91);
  EXPECT_EQ(popup->getTimeCount(), 91u);
  EXPECT_EQ(gd.getScore(0).score, 700u);
}

}  // namespace
