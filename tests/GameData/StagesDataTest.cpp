/*
 * Follows a StagesData catalogue as it hands out lists of cells: which blocks a list is made of,
 * how a request raises the difficulty of its stage, what unknown stages and a reset do, and how
 * often each content block is drawn. A list carries no block names, so readList recognises its
 * parts by comparing ids with the table kept by blockIds. Building blocks draws from the
 * platform's shared random source, so the tests that seed it fill that table first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "GameData/StageBlocks.h"
#include "GameData/StagesData.h"
#include "Manager/BackgroundManager.h"
#include "Objects/ScrollBlock.h"
#include "platform/Platform.h"

using SB = ScrollBlock;
using SD = StagesData;
using BG = BackgroundManager;

namespace {

// A cell as the level data names it; the random point draws do not change it.
using CellIds = std::tuple<unsigned, unsigned, unsigned>;
// The limit is tested as i - from < count because from + count would wrap with the default
// SIZE_MAX. A range reaching past the list gives fewer ids, and a start past it gives none.
std::vector<CellIds> idsOf(const std::vector<ScrollBlockPtr>& cells, std::size_t from = 0, std::size_t count = SIZE_MAX) {
  std::vector<CellIds> ids;
  for (std::size_t i = from; i < cells.size() && i - from < count; ++i) {
    ids.emplace_back(cells[i]->getMcId(), cells[i]->getObjId(), cells[i]->getItemId());
  }
  return ids;
}
// Every block's cells, built once before any test seeds the random source (building draws from it).
const std::vector<CellIds>& blockIds(const std::string& name, std::string_view difficulty = SD::DATA_EASY) {
  static const auto known = [] {
    std::map<std::pair<std::string, std::string>, std::vector<CellIds>> blocks;
    for (const auto& block : StageBlocks::all()) {
      for (std::string_view level : {SD::DATA_EASY, SD::DATA_NORMAL, SD::DATA_HARD}) {
        // Stored per difficulty because the end blocks differ between levels.
        blocks[{std::string(block.name), std::string(level)}] = idsOf(SD::buildBlock(block.name, level));
      }
    }
    return blocks;
  }();
  // The table lives until the program ends, so the returned reference stays valid. An unknown name
  // or level throws.
  return known.at({name, std::string(difficulty)});
}
std::string blockName(unsigned stage, unsigned index) {
  // Room for two digits and the terminator, enough for the indices 0 to 14 used here.
  char suffix[3];
  std::snprintf(suffix, sizeof suffix, "%02u", index);
  return (stage == SD::STAGE_PIER ? "blockOffice_" : "florest_") + std::string(suffix);
}

// Reads a list back as the blocks it was made of: start, three content blocks, end.
struct ListReading {
  bool startAndEndInPlace = false;
  std::vector<unsigned> contentIndices;  // 0 to 14 within the stage; empty if a block was not recognised
  // Stays 0 when the list is too short to read or its content is not recognised.
  unsigned healthItem = 0;
};
ListReading readList(const std::vector<ScrollBlockPtr>& list, unsigned stage, std::string_view difficulty) {
  ListReading reading;
  const bool pier = stage == SD::STAGE_PIER;
  const auto& start = blockIds(pier ? "blockOfficeStart" : "florestStart");
  const auto& end = blockIds(pier ? "blockOfficeEnd" : "florestEnd", difficulty);
  // Guards the unsigned subtractions below, which would wrap for a list shorter than its two outer
  // blocks.
  if (list.size() < start.size() + end.size()) return reading;
  reading.startAndEndInPlace = idsOf(list, 0, start.size()) == start &&
                               idsOf(list, list.size() - end.size()) == end;
  // The end block opens with seven equal cells and one more, so its health item is at index 8 in
  // both stages.
  reading.healthItem = list[list.size() - end.size() + 8]->getItemId();
  std::size_t at = start.size();
  for (int block = 0; block < 3; ++block) {
    bool found = false;
    for (unsigned index = 0; index < 15 && !found; ++index) {
      // Looked up at easy even for a hard list, which works as long as the difficulty leaves the
      // cells of content blocks unchanged.
      const auto& ids = blockIds(blockName(stage, index));
      if (idsOf(list, at, ids.size()) == ids) {
        reading.contentIndices.push_back(index);
        at += ids.size();
        found = true;
      }
    }
    // Drops the blocks found so far, so callers that assert three indices fail instead of judging
    // a partial reading.
    if (!found) return {};
  }
  // The three blocks must end exactly where the end block begins. On the easy pier that is 22 + 3
  // × 31 = 115, and 134 - 19 = 115.
  if (at != list.size() - end.size()) return {};
  return reading;
}

// Matches index / 5: blocks 0 to 4 are easy, 5 to 9 normal and 10 to 14 hard.
unsigned difficultyStep(std::string_view difficulty) {
  return difficulty == SD::DATA_EASY ? 0 : difficulty == SD::DATA_NORMAL ? 1 : 2;
}

TEST(StagesDataTest, ListsRaiseTheirOwnStagesDifficultyUpToHard) {
  // Fills the table before seeding. Done later, it would use up draws and make the lists depend on
  // which test ran first.
  blockIds("florestStart");
  platform::Platform::get().random().seed(5);
  SD catalogue;
  EXPECT_EQ(catalogue.getStageBG(), BG::BG_OFFICE);
  EXPECT_EQ(catalogue.getStagePierCount(), "easy");
  EXPECT_EQ(catalogue.getStageFlorestCount(), "easy");

  struct Visit {
    unsigned stage;
    std::string_view difficulty;
    // The bounds differ for the hard pier alone: blockOffice_10 has 42 cells and the other hard
    // ones 41, so three draws add 0 to 3 to 164.
    std::size_t minCells, maxCells;
    unsigned background;
    unsigned health;
  };
  // The scroller's alternation, and two more lists of each stage at the top.
  const std::vector<Visit> visits = {
      {SD::STAGE_PIER, SD::DATA_EASY, 134, 134, BG::BG_OFFICE, SB::ITEM_SMALL_HEAL_MID},
      {SD::STAGE_FLOREST, SD::DATA_EASY, 130, 130, BG::BG_FLOREST, SB::ITEM_SMALL_HEAL_MID},
      {SD::STAGE_PIER, SD::DATA_NORMAL, 164, 164, BG::BG_OFFICE, SB::ITEM_SMALL_HEAL_MID},
      {SD::STAGE_FLOREST, SD::DATA_NORMAL, 157, 157, BG::BG_FLOREST, SB::ITEM_SMALL_HEAL_MID},
      {SD::STAGE_PIER, SD::DATA_HARD, 164, 167, BG::BG_OFFICE, SB::ITEM_HEAL_MID},
      {SD::STAGE_FLOREST, SD::DATA_HARD, 157, 157, BG::BG_FLOREST, SB::ITEM_HEAL_MID},
      {SD::STAGE_PIER, SD::DATA_HARD, 164, 167, BG::BG_OFFICE, SB::ITEM_HEAL_MID},
      {SD::STAGE_PIER, SD::DATA_HARD, 164, 167, BG::BG_OFFICE, SB::ITEM_HEAL_MID},
      {SD::STAGE_FLOREST, SD::DATA_HARD, 157, 157, BG::BG_FLOREST, SB::ITEM_HEAL_MID},
  };
  for (std::size_t n = 0; n < visits.size(); ++n) {
    const Visit& visit = visits[n];
    SCOPED_TRACE("list " + std::to_string(n + 1));
    // The first list is requested without a stage and must come from the pier.
    const auto list = n == 0 ? catalogue.getData() : catalogue.getData(visit.stage);
    EXPECT_GE(list.size(), visit.minCells);
    EXPECT_LE(list.size(), visit.maxCells);
    EXPECT_EQ(catalogue.getStageBG(), visit.background);
    const ListReading reading = readList(list, visit.stage, visit.difficulty);
    EXPECT_TRUE(reading.startAndEndInPlace);
    ASSERT_EQ(reading.contentIndices.size(), 3u);
    for (unsigned index : reading.contentIndices) EXPECT_EQ(index / 5, difficultyStep(visit.difficulty)) << index;
    EXPECT_EQ(reading.healthItem, visit.health);
  }
  EXPECT_EQ(catalogue.getStagePierCount(), "hard");
  EXPECT_EQ(catalogue.getStageFlorestCount(), "hard");
}

TEST(StagesDataTest, TheEndBlocksHealthFollowsItsOwnStagesDifficulty) {
  SD catalogue;
  catalogue.getData(SD::STAGE_PIER);
  catalogue.getData(SD::STAGE_PIER);  // office now hard, florest still easy
  // Counted from the end because content lengths vary. With the item at index 8, the 19 cells of
  // the office end give 11 and the 18 of the florest end give 10.
  auto healthOf = [](const std::vector<ScrollBlockPtr>& list, std::size_t fromEnd) {
    return list[list.size() - fromEnd]->getItemId();
  };
  // The order of these calls matters: each one raises its own stage, so the three florest lists
  // are easy, normal and hard.
  EXPECT_EQ(healthOf(catalogue.getData(SD::STAGE_FLOREST), 10), SB::ITEM_SMALL_HEAL_MID);
  EXPECT_EQ(healthOf(catalogue.getData(SD::STAGE_PIER), 11), SB::ITEM_HEAL_MID);
  EXPECT_EQ(healthOf(catalogue.getData(SD::STAGE_FLOREST), 10), SB::ITEM_SMALL_HEAL_MID) << "florest normal";
  EXPECT_EQ(healthOf(catalogue.getData(SD::STAGE_FLOREST), 10), SB::ITEM_HEAL_MID) << "florest hard";
}

TEST(StagesDataTest, UnknownStagesGiveAnEmptyListAndChangeNothing) {
  SD catalogue;
  // Moves background and florest level off their starting values, so an unknown stage that reset
  // them would show.
  catalogue.getData(SD::STAGE_FLOREST);
  for (unsigned stage : {0u, 3u, 204u}) {
    EXPECT_TRUE(catalogue.getData(stage).empty()) << stage;
    EXPECT_EQ(catalogue.getStageBG(), BG::BG_FLOREST);
    EXPECT_EQ(catalogue.getStagePierCount(), "easy");
    EXPECT_EQ(catalogue.getStageFlorestCount(), "normal");
  }
}

TEST(StagesDataTest, ResetMakesBothStagesEasyAgain) {
  SD catalogue;
  // Three rounds take both stages to hard, which gives the reset something to undo.
  for (int n = 0; n < 3; ++n) {
    catalogue.getData(SD::STAGE_PIER);
    catalogue.getData(SD::STAGE_FLOREST);
  }
  catalogue.resetStages();
  EXPECT_EQ(catalogue.getStagePierCount(), "easy");
  EXPECT_EQ(catalogue.getStageFlorestCount(), "easy");
  EXPECT_EQ(catalogue.getData(SD::STAGE_PIER).size(), 134u);
  EXPECT_EQ(catalogue.getData(SD::STAGE_FLOREST).size(), 130u);
  // A new catalogue starts afresh whatever an earlier one reached.
  EXPECT_EQ(SD().getData().size(), 134u);
}

// floor(4 U + 0.5): the first and the last block of a difficulty half as often as the three between.
TEST(StagesDataTest, ContentBlocksAreDrawnWithTheirOffsetDistribution) {
  blockIds("florestStart");
  platform::Random& random = platform::Platform::get().random();
  // With U from 0 up to 1, values below 1/8 give block 0 and values from 7/8 give block 4; blocks
  // 1 to 3 get a quarter each.
  random.seed(424242);
  SD catalogue;
  std::map<unsigned, int> drawn;
  const int lists = 1200;
  std::vector<unsigned> firstDraws;
  for (int n = 0; n < lists; ++n) {
    // Without the reset the second list would already be normal and draw from blocks 5 to 9.
    catalogue.resetStages();
    const ListReading reading = readList(catalogue.getData(SD::STAGE_FLOREST), SD::STAGE_FLOREST, SD::DATA_EASY);
    ASSERT_EQ(reading.contentIndices.size(), 3u);
    for (unsigned index : reading.contentIndices) ++drawn[index];
    if (n < 10) firstDraws.insert(firstDraws.end(), reading.contentIndices.begin(), reading.contentIndices.end());
  }
  const double draws = 3.0 * lists;
  ASSERT_EQ(drawn.size(), 5u);
  // Within four standard deviations of 1/8 and 1/4 of the draws.
  EXPECT_NEAR(drawn[0], draws / 8, 80);
  // From 3600 draws, 450 are expected at the ends and 900 in the middle. The deviations are about
  // 19.8 and 26, hence the margins 80 and 104.
  EXPECT_NEAR(drawn[4], draws / 8, 80);
  for (unsigned index : {1u, 2u, 3u}) EXPECT_NEAR(drawn[index], draws / 4, 104) << index;

  // The draws come from the seedable source.
  random.seed(424242);
  for (int n = 0; n < 10; ++n) {
    catalogue.resetStages();
    const ListReading reading = readList(catalogue.getData(SD::STAGE_FLOREST), SD::STAGE_FLOREST, SD::DATA_EASY);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(reading.contentIndices[k], firstDraws[3 * n + k]);
  }
}

}  // namespace
