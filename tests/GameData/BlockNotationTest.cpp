/*
 * Pins down BlockNotation::parse from both sides: the exact cells that valid text yields for a
 * stage, and the exact message for each kind of mistake. Both tests compare whole results, so a
 * change to the notation, the item numbers or the wording of an error shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameData/BlockNotation.h"
#include "Objects/ScrollBlock.h"

using SB = ScrollBlock;
using Cell = BlockNotation::Cell;

namespace {

// The order matters: plain ground, left hole, right hole are what G, L and R turn into.
const BlockNotation::StageGrounds OFFICE{SB::OFFICE_GROUND, SB::OFFICE_GROUND_LEFT_HOLE, SB::OFFICE_GROUND_RIGHT_HOLE};
const BlockNotation::StageGrounds FLOREST{SB::FLOREST_GROUND, SB::FLOREST_GROUND_LEFT_HOLE, SB::FLOREST_GROUND_RIGHT_HOLE};

TEST(BlockNotationTest, ReadsCellsWithCountsObstaclesAndItems) {
  // The uneven spacing and the two count signs, × and x, are part of the test. Nine entries make
  // twelve cells, since 2×G 200 repeats its cell with the items and 3x G adds three bare ones.
  const auto office = BlockNotation::parse("2×G 200, G+pc 205,L 102 , S 303, R 103, 3x G, G+ shelf 53, M, B 401", OFFICE);
  // ASSERT ends the test here, so a failed parse reports its own error instead of a long mismatch
  // of cells.
  ASSERT_TRUE(office.ok()) << office.error;
  const std::vector<Cell> expected = {
      {SB::OFFICE_GROUND, SB::OBJ_NO, SB::ITEM_POINT_R_2_LOW},
      {SB::OFFICE_GROUND, SB::OBJ_NO, SB::ITEM_POINT_R_2_LOW},
      {SB::OFFICE_GROUND, SB::OBJ_PC, SB::ITEM_POINT_R_2_ARC_MID},
      {SB::OFFICE_GROUND_LEFT_HOLE, SB::OBJ_NO, SB::ITEM_POINT_R_1_ARC_START},
      {SB::HOLE_SMALL, SB::OBJ_NO, SB::ITEM_POINT_NP_LOW_R_3_ARC_MID},
      {SB::OFFICE_GROUND_RIGHT_HOLE, SB::OBJ_NO, SB::ITEM_POINT_R_1_ARC_END},
      {SB::OFFICE_GROUND, SB::OBJ_NO, SB::ITEM_NO},
      {SB::OFFICE_GROUND, SB::OBJ_NO, SB::ITEM_NO},
      {SB::OFFICE_GROUND, SB::OBJ_NO, SB::ITEM_NO},
      {SB::OFFICE_GROUND, SB::OBJ_SHELF, SB::ITEM_NP_LOW},
      {SB::HOLE_MID, SB::OBJ_NO, SB::ITEM_NO},
      {SB::HOLE_BIG, SB::OBJ_NO, SB::ITEM_POINT_NP_LOW_R_5_ARC_HIGH},
  };
  EXPECT_EQ(office.cells, expected);

  // G, L and R are the stage's own pieces; every obstacle word.
  const auto florest = BlockNotation::parse("L, R, G+ts, G+tm 300, G+tb 200, G+mon, G+book", FLOREST);
  ASSERT_TRUE(florest.ok()) << florest.error;
  const std::vector<Cell> trees = {
      {SB::FLOREST_GROUND_LEFT_HOLE, SB::OBJ_NO, SB::ITEM_NO},
      {SB::FLOREST_GROUND_RIGHT_HOLE, SB::OBJ_NO, SB::ITEM_NO},
      {SB::FLOREST_GROUND, SB::OBJ_TREE_SMALL, SB::ITEM_NO},
      {SB::FLOREST_GROUND, SB::OBJ_TREE_MID, SB::ITEM_POINT_R_3_ARC_HIGH},
      {SB::FLOREST_GROUND, SB::OBJ_TREE_BIG, SB::ITEM_POINT_R_2_LOW},
      {SB::FLOREST_GROUND, SB::OBJ_MONSTER, SB::ITEM_NO},
      {SB::FLOREST_GROUND, SB::OBJ_BOOK, SB::ITEM_NO},
  };
  EXPECT_EQ(florest.cells, trees);
}

TEST(BlockNotationTest, NamesTheCellAndTheProblem) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Messages number cells from 1 and quote the cell without the spaces around it, so "G, Q 200"
  // complains of cell 2 "Q 200". A comma always opens another cell: "G 200," fails on an empty
  // second one, and an empty text is one empty cell.
  const std::vector<Case> cases = {
      {"G 200, G 999", "cell 2 \"G 999\": unknown item arrangement 999"},
      {"G, Q 200", "cell 2 \"Q 200\": unknown ground 'Q' (G, L, R, S, M or B)"},
      {"G+pcc 205", "cell 1 \"G+pcc 205\": unknown obstacle 'pcc'"},
      {"G+ 205", "cell 1 \"G+ 205\": missing obstacle after '+'"},
      {"2 G 200", "cell 1 \"2 G 200\": a count must be followed by \u00d7"},
      {"0×G", "cell 1 \"0×G\": a count must be 1 to 100"},
      {"G,,G", "cell 2 \"\": empty cell"},
      {"G 200,", "cell 2 \"\": empty cell"},
      {"", "cell 1 \"\": empty cell"},
      {"G 200 201", "cell 1 \"G 200 201\": unexpected '201' after the items"},
      {"GG 200", "cell 1 \"GG 200\": ground must be one letter: G, L, R, S, M or B"},
      {"G pc", "cell 1 \"G pc\": unexpected 'pc'"},
      {"3×", "cell 1 \"3×\": missing ground (G, L, R, S, M or B)"},
  };
  // EXPECT inside the loop lets the remaining cases run after a failure, and the trace names the
  // text that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = BlockNotation::parse(c.text, OFFICE);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, c.error);
    // Matters most where good cells come first: in "G 200, G 999" the valid first cell must not be
    // left in the result.
    EXPECT_TRUE(result.cells.empty()) << "a block is read whole or not at all";
  }
}

}  // namespace
