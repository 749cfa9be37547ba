#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "GameData/StageBlocks.h"
#include "GameData/StagesData.h"
#include "Screens/PlayTestSupport.h"

// Every block of both stages must be crossable by a careful player with every hero at level 0: the
// built-in player runs each block on its own and must get through without a crash and without
// setting foot in a hole. The pet stays at home, so no block counts on it.
namespace {

using play_test::PlayHarness;

struct BlockRun {
  std::string block;
  unsigned hero;
};

std::vector<BlockRun> everyBlockAndHero() {
  std::vector<BlockRun> runs;
  for (const StageBlocks::Definition& block : StageBlocks::all()) {
    for (unsigned hero = 0; hero < GameData::CHAR_COUNT; ++hero) runs.push_back({std::string(block.name), hero});
  }
  return runs;
}

// The hero comes to the block running on plain ground, as it does from the block before; plain
// ground after it keeps the change to the other stage away until the block is behind.
constexpr unsigned LEADING_GROUND = 4;
constexpr unsigned TRAILING_GROUND = 12;
constexpr unsigned FRAME_LIMIT = 1500;
// More than the health drain, less than a crash.
constexpr double CRASH_LOSS = 100;
constexpr double HOLE_DEPTH = 0.01;

class LevelValidationTest : public ::testing::TestWithParam<BlockRun> {};

std::string describeCellAtFeet(const std::vector<ScrollBlockPtr>& block, double feetX) {
  for (std::size_t i = 0; i < block.size(); ++i) {
    const ScrollBlock& cell = *block[i];
    if (!cell.onStage) continue;
    const double left = cell.getMC()->x;
    if (feetX >= left && feetX < left + cell.width) {
      return "cell " + std::to_string(i) + " (ground " + std::to_string(cell.getMcId()) + ", obstacle " +
             std::to_string(cell.getObjId()) + ", items " + std::to_string(cell.getItemId()) + ")";
    }
  }
  return "past the block";
}

std::string describeObstacleHit(const std::vector<ScrollBlockPtr>& block, const CharObject& hero) {
  // The obstacle whose cell overlaps the hero's reach is the one it ran into.
  const double left = hero.getMC()->x;
  const double right = left + hero.getMC()->width();
  for (std::size_t i = 0; i < block.size(); ++i) {
    const ScrollBlock& cell = *block[i];
    if (!cell.onStage || !cell.getObjObj()) continue;
    const double x = cell.getMC()->x;
    if (x + cell.width >= left - 40 && x <= right + 40) {
      return "obstacle " + std::to_string(cell.getObjId()) + " of cell " + std::to_string(i);
    }
  }
  return "an obstacle";
}

TEST_P(LevelValidationTest, TheBuiltInPlayerCrossesTheBlockWithoutACrashOrAFall) {
  const BlockRun& run = GetParam();
  const StageBlocks::Definition* definition = StageBlocks::find(run.block);
  ASSERT_NE(definition, nullptr);
  PlayHarness play(run.hero);
  play.player = std::make_unique<AutoPlayer>();
  play.keepPetHome();

  const std::vector<ScrollBlockPtr> block = StagesData::buildBlock(run.block);
  ASSERT_FALSE(block.empty());
  const unsigned ground =
      definition->stage == StagesData::STAGE_FLOREST ? ScrollBlock::FLOREST_GROUND : ScrollBlock::OFFICE_GROUND;
  std::vector<ScrollBlockPtr> level = play_test::plainGround(LEADING_GROUND, ground);
  level.insert(level.end(), block.begin(), block.end());
  for (const ScrollBlockPtr& cell : play_test::plainGround(TRAILING_GROUND, ground)) level.push_back(cell);
  play.lay(level);

  const std::string who = run.block + " with " + play.gd.charsData[run.hero].getName();
  const ScrollBlock& lastCell = *block.back();
  CharObject& hero = play.hero();
  bool lastCellCame = false;
  for (unsigned frame = 1;; ++frame) {
    ASSERT_LT(frame, FRAME_LIMIT) << who << ": the block never scrolled past";
    const double healthBefore = hero.currentHP;
    play.frame();
    const double feetX = hero.getFeetPoint().x;
    ASSERT_TRUE(hero.alive) << who << ": the run ended in frame " << frame << " at " << describeCellAtFeet(block, feetX);
    ASSERT_LT(healthBefore - hero.currentHP, CRASH_LOSS)
        << who << ": crashed into " << describeObstacleHit(block, hero) << " in frame " << frame;
    ASSERT_LE(hero.getFeetPoint().y, play.screen->getStage().getGroundFlor() + HOLE_DEPTH)
        << who << ": fell into the hole at " << describeCellAtFeet(block, feetX) << " in frame " << frame;
    // Cells keep x 0 until they come on at the right edge.
    lastCellCame = lastCellCame || lastCell.onStage;
    if (lastCellCame && lastCell.getMC()->x + lastCell.width < hero.getMC()->x) break;
  }
}

constexpr std::array<const char*, GameData::CHAR_COUNT> HEROES{"Quib", "Velma", "Robo", "Gimli"};

void PrintTo(const BlockRun& run, std::ostream* out) { *out << run.block << " with " << HEROES[run.hero]; }

std::string runName(const ::testing::TestParamInfo<BlockRun>& info) {
  return info.param.block + "_" + HEROES[info.param.hero];
}

INSTANTIATE_TEST_SUITE_P(BlockByHero, LevelValidationTest, ::testing::ValuesIn(everyBlockAndHero()), runName);

}  // namespace
