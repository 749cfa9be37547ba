/*
 * Builds the catalogue's blocks and holds them against a table of expected counts, a set of rules
 * about neighbouring cells, and some blocks written out cell by cell. The parameterised tests run
 * once per entry of ROWS and ask StagesData for the block by name. The other tests walk
 * StageBlocks::all() or a list of their own, tallying rare exceptions across the data or parsing
 * the text notation directly. Cells are judged by their ground, obstacle and item ids, and by the
 * types of the item objects they hold.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameData/BlockNotation.h"
#include "GameData/StageBlocks.h"
#include "GameData/StagesData.h"
#include "Objects/ScrollBlock.h"

using SB = ScrollBlock;
using I = ItemObject;
using SD = StagesData;

namespace {

// The design row of every block: what a block must hold, whatever its cell sequence.
struct Row {
  // Serves both as the key for buildBlock and as the generated test name, so it must be unique and
  // hold only letters, digits and underscores.
  const char* name;
  const char* difficulty;  // "start", "easy", "normal", "hard", "end"
  unsigned cells;
  // One hole cell is one run, because the pattern test demands an edge cell on both sides of it.
  // blockOffice_05 with 1 small and 2 mid therefore has three separate holes.
  unsigned small, mid, big;  // hole runs by hole size
  // Keyed by obstacle id. The whole map is compared, so an obstacle the block lacks must be left
  // out and not listed with 0.
  std::map<unsigned, unsigned> obstacles;
  // These count item objects, not cells, and one cell can hold several: blockOfficeStart has 22
  // cells but 26 points.
  unsigned points, quibPowa, health;
};

const unsigned PC = SB::OBJ_PC, MON = SB::OBJ_MONSTER, SHELF = SB::OBJ_SHELF;
const unsigned TS = SB::OBJ_TREE_SMALL, TM = SB::OBJ_TREE_MID, TB = SB::OBJ_TREE_BIG;

// A new block needs a row here to be covered by the parameterised tests, and it also changes the
// total of 34 checked at the end.
const std::vector<Row> ROWS = {
    {"blockOfficeStart", "start", 22, 0, 0, 0, {{SHELF, 1}}, 26, 0, 0},
    {"blockOffice_00", "easy", 31, 0, 0, 0, {{PC, 5}}, 61, 1, 0},
    {"blockOffice_01", "easy", 31, 1, 0, 0, {{PC, 4}}, 59, 1, 0},
    {"blockOffice_02", "easy", 31, 0, 0, 0, {{PC, 4}, {SHELF, 1}}, 62, 1, 0},
    {"blockOffice_03", "easy", 31, 1, 0, 0, {{PC, 3}, {MON, 1}}, 60, 0, 0},
    {"blockOffice_04", "easy", 31, 0, 0, 0, {{PC, 3}, {SHELF, 2}}, 61, 1, 0},
    {"blockOffice_05", "normal", 41, 1, 2, 0, {{PC, 5}, {MON, 1}, {SHELF, 1}}, 75, 2, 0},
    {"blockOffice_06", "normal", 41, 0, 0, 1, {{PC, 6}, {MON, 2}, {SHELF, 1}}, 85, 1, 0},
    {"blockOffice_07", "normal", 41, 4, 0, 0, {{PC, 4}, {MON, 1}, {SHELF, 1}}, 72, 2, 0},
    {"blockOffice_08", "normal", 41, 0, 2, 1, {{PC, 3}, {MON, 3}, {SHELF, 1}}, 81, 2, 0},
    {"blockOffice_09", "normal", 41, 0, 2, 2, {{PC, 3}, {MON, 2}, {SHELF, 1}}, 81, 2, 0},
    {"blockOffice_10", "hard", 42, 2, 3, 0, {{PC, 5}, {MON, 2}, {SHELF, 1}}, 72, 3, 0},
    {"blockOffice_11", "hard", 41, 0, 0, 3, {{PC, 7}, {MON, 2}, {SHELF, 1}}, 89, 3, 0},
    {"blockOffice_12", "hard", 41, 3, 2, 0, {{PC, 4}, {MON, 4}}, 74, 3, 0},
    {"blockOffice_13", "hard", 41, 0, 3, 2, {{PC, 3}, {MON, 3}, {SHELF, 2}}, 81, 3, 0},
    {"blockOffice_14", "hard", 41, 0, 4, 2, {{PC, 5}, {MON, 1}}, 78, 4, 0},
    {"blockOfficeEnd", "end", 19, 0, 0, 0, {}, 16, 0, 1},
    {"florestStart", "start", 16, 0, 0, 0, {{TB, 1}}, 16, 0, 0},
    {"florest_00", "easy", 32, 0, 0, 0, {{TS, 5}}, 62, 1, 0},
    {"florest_01", "easy", 32, 1, 0, 0, {{TS, 4}}, 62, 1, 0},
    {"florest_02", "easy", 32, 0, 0, 0, {{TS, 4}, {TM, 1}}, 64, 1, 0},
    {"florest_03", "easy", 32, 1, 0, 0, {{TS, 3}, {TB, 3}}, 60, 1, 0},
    {"florest_04", "easy", 32, 0, 0, 0, {{TS, 3}, {TB, 4}}, 62, 1, 0},
    {"florest_05", "normal", 41, 1, 2, 0, {{TS, 4}, {TM, 2}, {TB, 4}}, 75, 3, 0},
    {"florest_06", "normal", 41, 0, 0, 1, {{TS, 4}, {TM, 2}, {TB, 5}}, 83, 3, 0},
    {"florest_07", "normal", 41, 3, 1, 0, {{TS, 4}, {TM, 1}, {TB, 2}}, 74, 3, 0},
    {"florest_08", "normal", 41, 0, 2, 1, {{TS, 2}, {TM, 2}, {TB, 6}}, 80, 3, 0},
    {"florest_09", "normal", 41, 0, 2, 2, {{TS, 3}, {TB, 4}}, 81, 2, 0},
    {"florest_10", "hard", 41, 5, 0, 0, {{TS, 5}, {TM, 1}, {TB, 4}}, 71, 4, 0},
    {"florest_11", "hard", 41, 0, 0, 3, {{TS, 4}, {TM, 3}, {TB, 3}}, 87, 3, 0},
    {"florest_12", "hard", 41, 5, 0, 0, {{TS, 5}, {TM, 2}, {TB, 4}}, 72, 3, 0},
    {"florest_13", "hard", 41, 0, 3, 2, {{TS, 3}, {TB, 5}}, 78, 3, 0},
    {"florest_14", "hard", 41, 0, 4, 3, {{TS, 2}, {TB, 8}}, 75, 3, 0},
    {"florestEnd", "end", 18, 0, 0, 0, {}, 16, 0, 1},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
// Without it a failure would print the raw bytes of the row.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

bool isHole(unsigned ground) { return ground == SB::HOLE_SMALL || ground == SB::HOLE_MID || ground == SB::HOLE_BIG; }
// Plain excludes the edge grounds beside a hole, which have their own ids in both stages.
bool isPlain(unsigned ground) { return ground == SB::OFFICE_GROUND || ground == SB::FLOREST_GROUND; }
bool isLeftHole(unsigned ground) { return ground == SB::OFFICE_GROUND_LEFT_HOLE || ground == SB::FLOREST_GROUND_LEFT_HOLE; }
bool isRightHole(unsigned ground) { return ground == SB::OFFICE_GROUND_RIGHT_HOLE || ground == SB::FLOREST_GROUND_RIGHT_HOLE; }
// Together with the keys of ARCS this splits the six obstacles used in ROWS into hanging ones,
// with a low item beneath, and standing ones, with an arc over them.
bool isHanging(unsigned obstacle) { return obstacle == SB::OBJ_SHELF || obstacle == SB::OBJ_TREE_BIG; }
bool hasObstacle(const SB& cell) { return cell.getObjObj() != nullptr; }

// Where each block's hole runs sit: the index of every hole cell.
std::vector<std::size_t> holeCells(const std::vector<ScrollBlockPtr>& cells) {
  // Indices come out in ascending order, which the chain count relies on when it subtracts
  // neighbours.
  std::vector<std::size_t> holes;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (isHole(cells[i]->getMcId())) holes.push_back(i);
  }
  return holes;
}

// The arc over a standing obstacle: its start before and its end after it.
struct Arc {
  // The two middles are alternatives for the cell of the obstacle itself. For PC and TS they are
  // the same id, so a single item passes there; MON and TM accept either of two.
  unsigned start, middle1, middle2, end;
};
// Being a key here is also the test for a standing obstacle. Adding a hanging one would put it
// under the arc rules as well as the low item rule.
const std::map<unsigned, Arc> ARCS = {
    {PC, {SB::ITEM_POINT_R_2_ARC_START_MID, SB::ITEM_POINT_R_2_ARC_MID, SB::ITEM_POINT_R_2_ARC_MID, SB::ITEM_POINT_R_2_ARC_END_MID}},
    {TS, {SB::ITEM_POINT_R_2_ARC_START_MID, SB::ITEM_POINT_R_2_ARC_MID, SB::ITEM_POINT_R_2_ARC_MID, SB::ITEM_POINT_R_2_ARC_END_MID}},
    {MON, {SB::ITEM_POINT_R_2_ARC_START_HIGH, SB::ITEM_POINT_R_3_ARC_HIGH, SB::ITEM_POINT_NP_R_3_ARC_HIGH, SB::ITEM_POINT_R_2_ARC_END_HIGH}},
    {TM, {SB::ITEM_POINT_R_2_ARC_START_HIGH, SB::ITEM_POINT_R_3_ARC_HIGH, SB::ITEM_POINT_NP_R_3_ARC_HIGH, SB::ITEM_POINT_R_2_ARC_END_HIGH}},
};

class StageBlocksTest : public ::testing::TestWithParam<Row> {};

// Every summary column, counted from the cells the catalogue builds.
TEST_P(StageBlocksTest, HoldsItsDesignRow) {
  const Row& row = GetParam();
  // "end" marks the kind of row and is no level, so the end block is counted as built for easy.
  const std::string difficulty = row.difficulty == std::string("end") ? "easy" : row.difficulty;
  const auto cells = SD::buildBlock(row.name, difficulty);
  EXPECT_EQ(cells.size(), row.cells);

  unsigned small = 0, mid = 0, big = 0, points = 0, quibPowa = 0, health = 0;
  std::map<unsigned, unsigned> obstacles;
  for (const auto& cell : cells) {
    // The comparison adds 1 on a match and 0 otherwise.
    small += cell->getMcId() == SB::HOLE_SMALL;
    mid += cell->getMcId() == SB::HOLE_MID;
    big += cell->getMcId() == SB::HOLE_BIG;
    // The entry is created on the first obstacle of its kind, so the map never gains a zero that
    // would spoil the comparison with the row.
    if (hasObstacle(*cell)) ++obstacles[cell->getObjId()];
    for (const auto& item : cell->getItemObjs()) {
      points += item->getType() == I::TYPE_POINT;
      quibPowa += item->getType() == I::TYPE_QUIBPOWER;
      health += item->getType() == I::TYPE_HEALTH;
    }
  }
  EXPECT_EQ(small, row.small);
  EXPECT_EQ(mid, row.mid);
  EXPECT_EQ(big, row.big);
  EXPECT_EQ(obstacles, row.obstacles);
  EXPECT_EQ(points, row.points);
  EXPECT_EQ(quibPowa, row.quibPowa);
  EXPECT_EQ(health, row.health);
}

TEST_P(StageBlocksTest, KeepsThePatternsOfTheLevelData) {
  const Row& row = GetParam();
  const std::string difficulty = row.difficulty;
  // Start and end blocks are not content: they are built at easy here, and the limit on QuibPowa
  // items does not apply to them.
  const bool content = difficulty == "easy" || difficulty == "normal" || difficulty == "hard";
  const auto cells = SD::buildBlock(row.name, content ? difficulty : "easy");
  // Must stop the test, since front() and back() on an empty vector are undefined.
  ASSERT_FALSE(cells.empty());

  // Plain ground at both ends.
  for (const auto* end : {&cells.front(), &cells.back()}) {
    EXPECT_TRUE(isPlain((*end)->getMcId()));
    EXPECT_FALSE(hasObstacle(**end));
  }

  // Holes only as L 102, hole, R; nothing standing or hanging in them; the hole's own items.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const SB& cell = *cells[i];
    SCOPED_TRACE("cell " + std::to_string(i));
    if (isHole(cell.getMcId())) {
      // Fatal on purpose: the index is unsigned, so at cell 0 the reads of i - 1 below would wrap
      // far out of range.
      ASSERT_TRUE(i > 0 && i + 1 < cells.size());
      EXPECT_TRUE(isLeftHole(cells[i - 1]->getMcId()));
      EXPECT_EQ(cells[i - 1]->getItemId(), SB::ITEM_POINT_R_1_ARC_START);
      EXPECT_TRUE(isRightHole(cells[i + 1]->getMcId()));
      EXPECT_FALSE(hasObstacle(*cells[i - 1]) || hasObstacle(cell) || hasObstacle(*cells[i + 1]));
      // A big hole accepts two items; small and mid holes share a list of three.
      const std::vector<unsigned> holeItems =
          cell.getMcId() == SB::HOLE_BIG
              ? std::vector<unsigned>{SB::ITEM_POINT_R_5_ARC_HIGH, SB::ITEM_POINT_NP_LOW_R_5_ARC_HIGH}
              : std::vector<unsigned>{SB::ITEM_POINT_R_2_ARC_MID, SB::ITEM_POINT_NP_LOW_R_3_ARC_MID, SB::ITEM_NP_MID};
      EXPECT_NE(std::find(holeItems.begin(), holeItems.end(), cell.getItemId()), holeItems.end());
    }
    if (isLeftHole(cell.getMcId())) {
      // Looks from the edge towards the hole, which catches an edge standing alone; the check
      // above starts from holes and would miss it. The bounds test comes first so the neighbour is
      // read only when it exists.
      EXPECT_TRUE(i + 1 < cells.size() && isHole(cells[i + 1]->getMcId()));
    }
    if (isRightHole(cell.getMcId())) {
      EXPECT_TRUE(i > 0 && isHole(cells[i - 1]->getMcId()));
    }
    if (hasObstacle(cell) && isHanging(cell.getObjId())) {
      EXPECT_TRUE(cell.getItemId() == SB::ITEM_POINT_R_2_LOW || cell.getItemId() == SB::ITEM_NP_LOW);
    }
    if (hasObstacle(cell) && ARCS.contains(cell.getObjId())) {
      const Arc& arc = ARCS.at(cell.getObjId());
      EXPECT_TRUE(cell.getItemId() == arc.middle1 || cell.getItemId() == arc.middle2) << "an arc over it";
    }
    // Neighbouring obstacles only in the pairs that play well, never three in a row.
    if (i > 0 && hasObstacle(cell) && hasObstacle(*cells[i - 1])) {
      // A set drops order and repeats: PC beside PC becomes {PC}, and TS before TM equals TM
      // before TS. A monster next to any obstacle, or TM next to TM, matches none of the allowed
      // sets.
      const std::set<unsigned> pair = {cells[i - 1]->getObjId(), cell.getObjId()};
      EXPECT_TRUE(pair == std::set<unsigned>{PC} || pair == std::set<unsigned>{TB} || pair == std::set<unsigned>{TS} ||
                  pair == (std::set<unsigned>{TS, TM}))
          << "neighbours " << cells[i - 1]->getObjId() << " " << cell.getObjId();
      // This cell and the previous one are already occupied, so the one before them must be free.
      // That caps a run at two.
      EXPECT_FALSE(i > 1 && hasObstacle(*cells[i - 2]));
    }
    EXPECT_NE(cell.getObjId(), SB::OBJ_BOOK);
    EXPECT_NE(cell.getItemId(), SB::ITEM_NP_HIGH);
  }

  // Hole runs by difficulty.
  const auto holes = holeCells(cells);
  // A lone hole already counts as a chain of one; a block without holes has zero.
  std::size_t longestChain = holes.empty() ? 0 : 1;
  // Two holes in direct succession read L, hole, R, L, hole, R, which puts them 3 apart.
  // florest_14 has holes at 3, 6, 10, 13, 27, 31 and 35; the gaps 3, 4, 3, 14, 4, 4 give chains of
  // at most 2.
  for (std::size_t chain = 1, k = 1; k < holes.size(); ++k) {
    chain = holes[k] - holes[k - 1] == 3 ? chain + 1 : 1;  // R followed directly by L
    longestChain = std::max(longestChain, chain);
  }
  if (difficulty == "easy") {
    EXPECT_LE(holes.size(), 1u);
    for (std::size_t hole : holes) EXPECT_EQ(cells[hole]->getMcId(), SB::HOLE_SMALL);
  } else if (difficulty == "normal") {
    EXPECT_GE(holes.size(), 1u);
    EXPECT_LE(holes.size(), 4u);
    EXPECT_EQ(longestChain, 1u) << "never two hole runs in a row";
  } else if (difficulty == "hard") {
    EXPECT_GE(holes.size(), 3u);
    // florest_14 reaches this limit with 4 mid and 3 big holes.
    EXPECT_LE(holes.size(), 7u);
    EXPECT_LE(longestChain, 4u);
  } else {
    EXPECT_TRUE(holes.empty());
  }

  // Items: QuibPowa items in moderation, health only where a list ends.
  unsigned quibPowa = 0;
  bool health = false;
  for (const auto& cell : cells) {
    for (const auto& item : cell->getItemObjs()) {
      quibPowa += item->getType() == I::TYPE_QUIBPOWER;
      health = health || item->getType() == I::TYPE_HEALTH;
    }
  }
  if (content) {
    // blockOffice_14 and florest_10 sit exactly at this limit.
    EXPECT_LE(quibPowa, 4u);
  }
  // Works both ways: an end block without health fails, and so does any other block with it.
  EXPECT_EQ(health, difficulty == "end");
}

// The name generator labels the instances by block instead of by number, so a single block can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(EveryBlock, StageBlocksTest, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Rules that hold across all the level data rather than per block.
TEST(StageBlocksDataTest, ExceptionsToTheRulesStayRare) {
  // The counters run over all blocks together and are judged after the loop, so one more exception
  // anywhere can break a limit.
  unsigned rightHoleOthers = 0, quibPowaOverHoles = 0, lowQuibPowaUnderHanging = 0;
  unsigned standing = 0, standingInTheirArc = 0;
  for (const auto& block : StageBlocks::all()) {
    const auto cells = SD::buildBlock(block.name);
    ASSERT_FALSE(cells.empty()) << block.name;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const SB& cell = *cells[i];
      // The usual item on a right edge is the end of the arc over the hole. Three other items are
      // tolerated, on at most three cells in the whole data.
      if (isRightHole(cell.getMcId()) && cell.getItemId() != SB::ITEM_POINT_R_1_ARC_END) {
        ++rightHoleOthers;
        const unsigned item = cell.getItemId();
        EXPECT_TRUE(item == SB::ITEM_POINT_R_1_MID || item == SB::ITEM_POINT_R_1_ARC_START ||
                    item == SB::ITEM_POINT_R_2_ARC_START_HIGH);
      }
      quibPowaOverHoles += isHole(cell.getMcId()) && cell.getItemId() == SB::ITEM_NP_MID;
      lowQuibPowaUnderHanging += hasObstacle(cell) && isHanging(cell.getObjId()) && cell.getItemId() == SB::ITEM_NP_LOW;
      // A run of standing obstacles mostly sits between the rising and the falling half of its arc.
      if (hasObstacle(cell) && ARCS.contains(cell.getObjId()) && !(i > 0 && hasObstacle(*cells[i - 1]))) {
        std::size_t last = i;
        while (last + 1 < cells.size() && hasObstacle(*cells[last + 1])) ++last;
        ++standing;
        // The rising half belongs to the first obstacle and the falling half to the last, which
        // may differ: TS followed by TM needs the MID start and the HIGH end. The pair rule keeps
        // hanging obstacles out of such a run, so at() finds its key.
        standingInTheirArc += cells[i - 1]->getItemId() == ARCS.at(cell.getObjId()).start &&
                              cells[last + 1]->getItemId() == ARCS.at(cells[last]->getObjId()).end;
      }
    }
  }
  EXPECT_LE(rightHoleOthers, 3u);
  EXPECT_LE(quibPowaOverHoles, 1u);
  EXPECT_LE(lowQuibPowaUnderHanging, 2u);
  // Nine tenths in whole numbers: of 50 runs 45 pass, since 450 >= 450, while 44 would fail.
  EXPECT_GE(standingInTheirArc * 10, standing * 9) << standingInTheirArc << " of " << standing;
}

// The blocks that were handed to the level designer whole stay exactly as they were given.
TEST(StageBlocksDataTest, GivenBlocksAreKeptCellForCell) {
  struct Given {
    const char* name;
    // Needed because the text says just G, L and R, and the stage decides which ground ids these
    // become.
    unsigned stage;
    // The end blocks are listed at two difficulties because one of their items changes with it.
    const char* difficulty;
    const char* cells;
  };
  // A count before × repeats the cell, so the first text makes 9 + 6 + 1 + 6 = 22 cells, the
  // number in the ROWS entry for blockOfficeStart.
  const std::vector<Given> given = {
      {"blockOfficeStart", SD::STAGE_PIER, "easy", "9×G, 6×G 200, G+shelf 200, 6×G 200"},
      {"florestStart", SD::STAGE_FLOREST, "easy", "8×G, G 200, G+tb 200, 6×G 200"},
      {"blockOfficeEnd", SD::STAGE_PIER, "normal", "7×G 200, G 201, G 56, 10×G"},
      {"blockOfficeEnd", SD::STAGE_PIER, "hard", "7×G 200, G 201, G 55, 10×G"},
      {"florestEnd", SD::STAGE_FLOREST, "easy", "7×G 200, G 201, G 56, 9×G"},
      {"florestEnd", SD::STAGE_FLOREST, "hard", "7×G 200, G 201, G 55, 9×G"},
      {"blockOffice_01", SD::STAGE_PIER, "easy",
       "2×G 200, G 201, G+pc 205, G 202, 3×G 200, L 102, S 205, R 103, 4×G 200, G 201, G+pc 205, G 202, 3×G 200, "
       "G 201, G+pc 205, G 202, G 201, G 302, G 100, G+pc 205, G 202, 2×G 200"},
      {"florest_14", SD::STAGE_FLOREST, "hard",
       "2×G 200, L 102, B 401, R 103, L 102, M 205, R 103, G+tb 200, L 102, M 205, R 103, L 102, B 400, R 103, G 200, "
       "2×G+tb 200, G 54, 2×G+tb 200, G 201, G+ts 205, G 202, 2×G+tb 200, L 102, B 400, R 103, G 200, L 102, M 205, "
       "R 103, G+tb 200, L 102, M 303, R 103, G 201, G+ts 205, G 202, G 200"},
  };
  for (const Given& block : given) {
    SCOPED_TRACE(std::string(block.name) + " " + block.difficulty);
    // The order is plain, left edge, right edge; swapping the last two would exchange L and R.
    const BlockNotation::StageGrounds grounds =
        block.stage == SD::STAGE_PIER
            ? BlockNotation::StageGrounds{SB::OFFICE_GROUND, SB::OFFICE_GROUND_LEFT_HOLE, SB::OFFICE_GROUND_RIGHT_HOLE}
            : BlockNotation::StageGrounds{SB::FLOREST_GROUND, SB::FLOREST_GROUND_LEFT_HOLE, SB::FLOREST_GROUND_RIGHT_HOLE};
    const auto expected = BlockNotation::parse(block.cells, grounds);
    ASSERT_TRUE(expected.ok()) << expected.error;
    const auto built = SD::buildBlock(block.name, block.difficulty);
    // Stops before the loop, which indexes both lists by the length of the built one.
    ASSERT_EQ(built.size(), expected.cells.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
      // The built cell is reduced to the same three ids the parser yields, so one comparison
      // covers ground, obstacle and item.
      const BlockNotation::Cell cell{built[i]->getMcId(), built[i]->getObjId(), built[i]->getItemId()};
      EXPECT_EQ(cell, expected.cells[i]) << "cell " << i;
    }
  }
}

TEST(StageBlocksDataTest, EveryLineReadsAndUnknownNamesBuildNothing) {
  for (const auto& block : StageBlocks::all()) {
    const unsigned stage = block.stage;
    const BlockNotation::StageGrounds grounds =
        stage == SD::STAGE_PIER
            ? BlockNotation::StageGrounds{SB::OFFICE_GROUND, SB::OFFICE_GROUND_LEFT_HOLE, SB::OFFICE_GROUND_RIGHT_HOLE}
            : BlockNotation::StageGrounds{SB::FLOREST_GROUND, SB::FLOREST_GROUND_LEFT_HOLE, SB::FLOREST_GROUND_RIGHT_HOLE};
    for (std::string_view text : {block.cells, block.hardCells}) {
      // Either text may be empty and is then passed over. A block that builds nothing is caught by
      // the exceptions test instead.
      if (text.empty()) continue;
      const auto parsed = BlockNotation::parse(text, grounds);
      EXPECT_TRUE(parsed.ok()) << block.name << ": " << parsed.error;
    }
  }
  // Two stages with a start, fifteen content blocks and an end: 2 × 17 = 34.
  EXPECT_EQ(StageBlocks::all().size(), 34u);
  // Content blocks run from 00 to 14, so 15 is the first number past them.
  EXPECT_TRUE(SD::buildBlock("blockOffice_15").empty());
  EXPECT_TRUE(SD::buildBlock("").empty());
}

}  // namespace
