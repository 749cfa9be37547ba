/*
 * Builds single cells of the scrolling level from a ground id, an obstacle id and an item
 * arrangement id, and checks what they contain and where it stands. The ground decides the cell's
 * width, and obstacles and items are then placed from that width, so the expected positions are
 * mostly fractions of it. The ground line is y 0 with y growing downwards, which is why heights
 * are computed with the sign turned. Later tests kill a cell's contents and check which of them
 * reset brings back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Manager/AssetsManager.h"
#include "Objects/RunTestSupport.h"
#include "Objects/ScrollBlock.h"
#include "platform/Platform.h"

using SB = ScrollBlock;
using I = ItemObject;
using A = AssetsManager;

namespace {

struct ScrollBlockTest : ::testing::Test {
  void SetUp() override { run_test::ensureRunAssets(); }

  static double textureWidth(unsigned vector, unsigned entry) {
    return (*A::getInstance().getTextureVector(vector))[entry]->width();
  }
  // Heights above the ground line and centres, as the level designer thinks of them.
  static double bottomOf(const ItemObject& object) { return -(object.y + object.getPictureHeight()); }
  // An object's x is its left edge, so half the picture width leads to its centre. An item centred
  // on the cell's start therefore has a negative x.
  static double centreOf(const ItemObject& object) { return object.x + object.getPictureWidth() / 2; }
};

TEST_F(ScrollBlockTest, GroundIdsSetThePieceAndTheCellWidth) {
  const double office = textureWidth(A::STAGE_OFFICE, 2);
  const double officeEdge = textureWidth(A::STAGE_OFFICE, 3);
  const double florest = textureWidth(A::STAGE_HOBBIT_VET, 2);
  const double florestLeft = textureWidth(A::STAGE_HOBBIT_VET, 3);
  const double florestRight = textureWidth(A::STAGE_HOBBIT_VET, 4);
  struct Case {
    unsigned ground;
    // Signed, so that -1 can stand for no piece beside the unsigned ids.
    int piece;  // -1: none
    double pieceX;
    double width;
  };
  // A piece beside a hole fills half of its cell: the cell is twice as wide as the piece, which
  // sits at 0 before the hole and one piece width in after it. Holes have fixed widths, and an
  // unknown id falls back to 150 without a piece.
  const std::vector<Case> cases = {
      {SB::OFFICE_GROUND, I::OBJ_GROUND_OFFICE, 0, office},
      {SB::OFFICE_GROUND_LEFT_HOLE, I::OBJ_GROUND_OFFICE_LEFT_HOLE, 0, 2 * officeEdge},
      {SB::OFFICE_GROUND_RIGHT_HOLE, I::OBJ_GROUND_OFFICE_RIGHT_HOLE, officeEdge, 2 * officeEdge},
      {SB::FLOREST_GROUND, I::OBJ_GROUND_FLOREST, 0, florest},
      {SB::FLOREST_GROUND_LEFT_HOLE, I::OBJ_GROUND_FLOREST_LEFT_HOLE, 0, 2 * florestLeft},
      {SB::FLOREST_GROUND_RIGHT_HOLE, I::OBJ_GROUND_FLOREST_RIGHT_HOLE, florestRight, 2 * florestRight},
      {SB::HOLE_SMALL, -1, 0, 100},
      {SB::HOLE_MID, -1, 0, 180},
      {SB::HOLE_BIG, -1, 0, 250},
      {SB::NO_BLOCK, -1, 0, 150},
      {4, -1, 0, 150},
      {1004, -1, 0, 150},
      {101, -1, 0, 150},  // an object id is not a ground id
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ground " + std::to_string(c.ground));
    SB cell(c.ground);
    EXPECT_EQ(cell.width, c.width);
    EXPECT_FALSE(cell.onStage);
    EXPECT_EQ(cell.getObjObj(), nullptr);
    EXPECT_TRUE(cell.getItemObjs().empty());
    if (c.piece < 0) {
      EXPECT_EQ(cell.getGroundObj(), nullptr);
      EXPECT_EQ(cell.getMC()->numChildren(), 0u);
      continue;
    }
    ASSERT_NE(cell.getGroundObj(), nullptr);
    EXPECT_EQ(cell.getGroundObj()->getId(), static_cast<unsigned>(c.piece));
    EXPECT_EQ(cell.getGroundObj()->x, c.pieceX);
    EXPECT_EQ(cell.getGroundObj()->y, 0) << "its top on the ground line";
    // The ground piece is the first child, so what is added later comes after it in the child
    // order.
    EXPECT_EQ(cell.getMC()->getChildAt(0), cell.getGroundObj().get());
  }
}

TEST_F(ScrollBlockTest, ObstaclesAreCentredAtTheirHeight) {
  struct Case {
    unsigned obstacle;
    unsigned object;
    double bottom;  // above the ground line
  };
  // A negative bottom means the object reaches below the ground line. An object at y -50 with a
  // picture 30 high would have its bottom at 20.
  const std::vector<Case> cases = {
      {SB::OBJ_PC, I::OBJ_PC, 0},
      {SB::OBJ_BOOK, I::OBJ_BOOK, -10},
      {SB::OBJ_MONSTER, I::OBJ_MOSNTER, 0},
      {SB::OBJ_SHELF, I::OBJ_SHELF, 70},
      {SB::OBJ_TREE_SMALL, I::OBJ_TREE_SMALL, -8},
      {SB::OBJ_TREE_MID, I::OBJ_TREE_MID, -10},
      {SB::OBJ_TREE_BIG, I::OBJ_TREE_BIG, 70},
  };
  // The big hole has no ground piece, so it shows that an obstacle needs nothing under it and is
  // centred on the cell's width alone: 250 puts the centre at 125.
  for (unsigned ground : {SB::OFFICE_GROUND, SB::HOLE_BIG}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("obstacle " + std::to_string(c.obstacle) + " on ground " + std::to_string(ground));
      SB cell(ground, c.obstacle);
      const auto& obstacle = cell.getObjObj();
      ASSERT_NE(obstacle, nullptr);
      EXPECT_EQ(obstacle->getId(), c.object);
      EXPECT_DOUBLE_EQ(centreOf(*obstacle), cell.width / 2);
      EXPECT_DOUBLE_EQ(bottomOf(*obstacle), c.bottom);
    }
  }
  for (unsigned none : {SB::OBJ_NO, SB::NO_BLOCK, 515u, 100u, 3u}) {
    SB cell(SB::OFFICE_GROUND, none);
    EXPECT_EQ(cell.getObjObj(), nullptr) << none;
    // The one child left is the ground piece.
    EXPECT_EQ(cell.getMC()->numChildren(), 1u) << none;
  }
}

// Kinds (P point, Q QuibPowa, H health, S small health) and bottom heights of every arrangement.
TEST_F(ScrollBlockTest, ArrangementsHoldTheirItemsInOrderAtTheirHeights) {
  struct Case {
    unsigned arrangement;
    std::string kinds;
    std::vector<double> bottoms;
  };
  // Both lists follow the order in which the cell keeps its items. The rows with a low Q under an
  // arc slip it in among the points, so PPQP reads 185, 210, then 20 for the Q, then 185.
  const std::vector<Case> cases = {
      {SB::ITEM_NO, "", {}},
      {SB::ITEM_NP_HIGH, "Q", {210}},
      {SB::ITEM_NP_MID, "Q", {120}},
      {SB::ITEM_NP_LOW, "Q", {20}},
      {SB::ITEM_NP_LOW_MID, "Q", {60}},
      {SB::ITEM_HEAL_MID, "H", {120}},
      {SB::ITEM_SMALL_HEAL_MID, "S", {120}},
      {SB::ITEM_POINT_R_1_LOW, "P", {60}},
      {SB::ITEM_POINT_R_1_MID, "P", {120}},
      {SB::ITEM_POINT_R_1_ARC_START, "P", {60}},
      {SB::ITEM_POINT_R_1_ARC_END, "P", {60}},
      {SB::ITEM_POINT_R_2_LOW, "PP", {20, 30}},
      {SB::ITEM_POINT_R_2_ARC_START_MID, "PP", {20, 60}},
      {SB::ITEM_POINT_R_2_ARC_END_MID, "PP", {60, 20}},
      {SB::ITEM_POINT_R_2_ARC_START_HIGH, "PP", {60, 120}},
      {SB::ITEM_POINT_R_2_ARC_END_HIGH, "PP", {120, 60}},
      {SB::ITEM_POINT_R_2_ARC_MID, "PP", {120, 120}},
      {SB::ITEM_POINT_R_3_ARC_HIGH, "PPP", {185, 210, 185}},
      {SB::ITEM_POINT_NP_R_3_ARC_HIGH, "PQP", {185, 210, 185}},
      {SB::ITEM_POINT_NP_R_3_ARC_MID, "PQP", {120, 150, 120}},
      {SB::ITEM_POINT_NP_LOW_R_3_ARC_MID, "PQP", {120, 20, 120}},
      {SB::ITEM_POINT_NP_LOW_R_3_ARC_HIGH, "PPQP", {185, 210, 20, 185}},
      {SB::ITEM_POINT_R_3_BET_LOW, "PPP", {60, 20, 60}},
      {SB::ITEM_POINT_R_5_ARC_HIGH, "PPPPP", {120, 185, 210, 185, 120}},
      {SB::ITEM_POINT_NP_LOW_R_5_ARC_HIGH, "PPPQPP", {120, 185, 210, 20, 185, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("arrangement " + std::to_string(c.arrangement));
    // ITEM_NO passes this too: it is a known arrangement that happens to hold nothing, unlike the
    // unknown ids below.
    EXPECT_TRUE(SB::isArrangement(c.arrangement));
    SB cell(SB::OFFICE_GROUND, SB::OBJ_NO, c.arrangement);
    std::string kinds;
    std::vector<double> bottoms;
    for (const auto& item : cell.getItemObjs()) {
      // A point item is drawn at random as item 1 or item 2, so both count as P. Any other id adds
      // a question mark, which no expected string contains.
      switch (item->getId()) {
        case I::OBJ_ITEM_1:
        case I::OBJ_ITEM_2: kinds += 'P'; break;
        case I::OBJ_ITEM_NP: kinds += 'Q'; break;
        case I::OBJ_ITEM_HEALTH: kinds += 'H'; break;
        case I::OBJ_ITEM_SMALL_HEALTH: kinds += 'S'; break;
        default: kinds += '?';
      }
      bottoms.push_back(bottomOf(*item));
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(bottoms, c.bottoms);
    // One child for the ground piece plus one per item, hence the offset of 1 when the children
    // are compared below.
    ASSERT_EQ(cell.getMC()->numChildren(), 1 + cell.getItemObjs().size());
    for (std::size_t i = 0; i < cell.getItemObjs().size(); ++i) {
      EXPECT_EQ(cell.getMC()->getChildAt(1 + i), cell.getItemObjs()[i].get()) << "children in arrangement order";
    }
  }
  for (unsigned unknown : {0u, 49u, 57u, 104u, 206u, 306u, 402u}) {
    EXPECT_FALSE(SB::isArrangement(unknown));
    EXPECT_TRUE(SB(SB::OFFICE_GROUND, SB::OBJ_NO, unknown).getItemObjs().empty()) << unknown;
  }
}

TEST_F(ScrollBlockTest, ArcsJoinAcrossCells) {
  // The three-item high arc centres its outer items on the cell's ends, half over the neighbours.
  for (unsigned ground : {SB::OFFICE_GROUND, SB::HOLE_MID, SB::FLOREST_GROUND_LEFT_HOLE}) {
    SCOPED_TRACE("ground " + std::to_string(ground));
    SB three(ground, SB::OBJ_NO, SB::ITEM_POINT_R_3_ARC_HIGH);
    const auto& items = three.getItemObjs();
    ASSERT_EQ(items.size(), 3u);
    // A centre of 0 means the left half of the item hangs outside the cell.
    EXPECT_DOUBLE_EQ(centreOf(*items[0]), 0);
    EXPECT_DOUBLE_EQ(centreOf(*items[1]), three.width / 2);
    EXPECT_DOUBLE_EQ(centreOf(*items[2]), three.width);

    // The five-item arc lies flush inside the cell.
    SB five(ground, SB::OBJ_NO, SB::ITEM_POINT_R_5_ARC_HIGH);
    const auto& arc = five.getItemObjs();
    ASSERT_EQ(arc.size(), 5u);
    // Here the outer items are placed by their edges, not their centres: the first starts at 0 and
    // the last ends at the cell's width.
    EXPECT_DOUBLE_EQ(arc[0]->x, 0);
    EXPECT_DOUBLE_EQ(centreOf(*arc[1]), 0.25 * five.width);
    EXPECT_DOUBLE_EQ(centreOf(*arc[2]), 0.5 * five.width);
    EXPECT_DOUBLE_EQ(centreOf(*arc[3]), 0.75 * five.width);
    EXPECT_DOUBLE_EQ(arc[4]->x + arc[4]->getPictureWidth(), five.width);
  }
  // Over a hole the arrangement is placed from the hole's own width.
  SB hole(SB::HOLE_MID, SB::OBJ_NO, SB::ITEM_POINT_R_2_ARC_MID);
  EXPECT_EQ(hole.getGroundObj(), nullptr);
  // The middle hole is 180 wide, so items at one and three quarters stand at 45 and 135.
  EXPECT_DOUBLE_EQ(centreOf(*hole.getItemObjs()[0]), 45);
  EXPECT_DOUBLE_EQ(centreOf(*hole.getItemObjs()[1]), 135);
}

TEST_F(ScrollBlockTest, TheTwoLowPointsAreDrawnIndependently) {
  platform::Platform::get().random().seed(77);
  std::set<std::pair<double, double>> seen;
  // With two separate draws all four pairs turn up within 200 cells; if one draw served both
  // items, only equal pairs would appear. The fixed seed keeps the outcome the same in each run.
  for (int n = 0; n < 200; ++n) {
    SB cell(SB::OFFICE_GROUND, SB::OBJ_NO, SB::ITEM_POINT_R_2_LOW);
    seen.insert({cell.getItemObjs()[0]->getPower(), cell.getItemObjs()[1]->getPower()});
  }
  EXPECT_EQ(seen, (std::set<std::pair<double, double>>{{10, 10}, {10, 15}, {15, 10}, {15, 15}}));
}

TEST_F(ScrollBlockTest, ResetRevivesOnlyWhatItIsAskedTo) {
  auto killAll = [](SB& cell) {
    auto killOne = [](ItemObject& object) {
      object.setIsAlive(false);
      object.setAnimation(ItemObject::ANI_DEAD);
      // Items take the longest to die, hiding at step 13 at the latest, so 20 steps leave
      // everything in the cell hidden.
      for (int step = 0; step < 20; ++step) object.updateAnimation();
    };
    killOne(*cell.getObjObj());
    for (const auto& item : cell.getItemObjs()) killOne(*item);
    // Set by hand so that the change made by reset can be seen.
    cell.onStage = true;
  };
  auto obstacleBack = [](const SB& cell) { return cell.getObjObj()->getIsAlive() && cell.getObjObj()->visible; };
  // One item still dead or hidden is enough for a false, so true means the whole arrangement is
  // back.
  auto itemsBack = [](const SB& cell) {
    for (const auto& item : cell.getItemObjs()) {
      if (!item->getIsAlive() || !item->visible) return false;
    }
    return true;
  };
  struct Case {
    bool reviveObstacle;
    bool reviveItems;
  };
  // All four combinations are tried, which shows that neither flag affects the other's part; the
  // cell leaves the stage in each of them.
  for (const Case& c : std::vector<Case>{{false, false}, {true, false}, {false, true}, {true, true}}) {
    SCOPED_TRACE(std::to_string(c.reviveObstacle) + " " + std::to_string(c.reviveItems));
    SB cell(SB::OFFICE_GROUND, SB::OBJ_PC, SB::ITEM_POINT_NP_R_3_ARC_HIGH);
    killAll(cell);
    cell.reset(c.reviveObstacle, c.reviveItems);
    EXPECT_FALSE(cell.onStage);
    EXPECT_EQ(obstacleBack(cell), c.reviveObstacle);
    EXPECT_EQ(itemsBack(cell), c.reviveItems);
  }
  SB cell(SB::OFFICE_GROUND, SB::OBJ_SHELF, SB::ITEM_POINT_R_2_LOW);
  killAll(cell);
  // Called without arguments, reset behaves as with both flags false.
  cell.reset();
  EXPECT_FALSE(cell.onStage);
  EXPECT_FALSE(obstacleBack(cell)) << "the stage change's reset takes the cell off stage only";
  EXPECT_FALSE(itemsBack(cell));
}

}  // namespace
