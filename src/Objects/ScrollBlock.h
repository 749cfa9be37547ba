#pragma once
#include <memory>
#include <span>
#include <vector>

#include "Objects/ItemObject.h"
#include "platform/display/Container.h"

// One cell of a stage: a ground piece (or a hole, or nothing), an obstacle and an arrangement of items,
// laid out in the cell's own container. The origin is the cell's left end on the ground line; x grows
// to the right and y downward, so an object whose bottom is b above the ground line has y = -h - b.
class ScrollBlock {
 public:
  // Ground ids.
  static constexpr unsigned NO_BLOCK = 0;
  static constexpr unsigned HOLE_SMALL = 1;
  static constexpr unsigned HOLE_MID = 2;
  static constexpr unsigned HOLE_BIG = 3;
  static constexpr unsigned OFFICE_GROUND = 1001;
  static constexpr unsigned OFFICE_GROUND_LEFT_HOLE = 1002;
  static constexpr unsigned OFFICE_GROUND_RIGHT_HOLE = 1003;
  static constexpr unsigned FLOREST_GROUND = 1007;
  static constexpr unsigned FLOREST_GROUND_LEFT_HOLE = 1008;
  static constexpr unsigned FLOREST_GROUND_RIGHT_HOLE = 1009;

  // Obstacle ids. NO_BLOCK (0) also means no obstacle.
  static constexpr unsigned OBJ_NO = 10;
  static constexpr unsigned OBJ_BOOK = 511;
  static constexpr unsigned OBJ_SHELF = 512;
  static constexpr unsigned OBJ_PC = 513;
  static constexpr unsigned OBJ_MONSTER = 514;
  static constexpr unsigned OBJ_TREE_SMALL = 531;
  static constexpr unsigned OBJ_TREE_MID = 532;
  static constexpr unsigned OBJ_TREE_BIG = 533;

  // Item-arrangement ids. R_n: n random point items; NP: one QuibPowa item, NP_LOW: that one low.
  static constexpr unsigned ITEM_NO = 50;
  static constexpr unsigned ITEM_NP_HIGH = 51;
  static constexpr unsigned ITEM_NP_MID = 52;
  static constexpr unsigned ITEM_NP_LOW = 53;
  static constexpr unsigned ITEM_NP_LOW_MID = 54;
  static constexpr unsigned ITEM_HEAL_MID = 55;
  static constexpr unsigned ITEM_SMALL_HEAL_MID = 56;
  static constexpr unsigned ITEM_POINT_R_1_LOW = 100;
  static constexpr unsigned ITEM_POINT_R_1_MID = 101;
  static constexpr unsigned ITEM_POINT_R_1_ARC_START = 102;
  static constexpr unsigned ITEM_POINT_R_1_ARC_END = 103;
  static constexpr unsigned ITEM_POINT_R_2_LOW = 200;
  static constexpr unsigned ITEM_POINT_R_2_ARC_START_MID = 201;
  static constexpr unsigned ITEM_POINT_R_2_ARC_END_MID = 202;
  static constexpr unsigned ITEM_POINT_R_2_ARC_START_HIGH = 203;
  static constexpr unsigned ITEM_POINT_R_2_ARC_END_HIGH = 204;
  static constexpr unsigned ITEM_POINT_R_2_ARC_MID = 205;
  static constexpr unsigned ITEM_POINT_R_3_ARC_HIGH = 300;
  static constexpr unsigned ITEM_POINT_NP_R_3_ARC_HIGH = 301;
  static constexpr unsigned ITEM_POINT_NP_R_3_ARC_MID = 302;
  static constexpr unsigned ITEM_POINT_NP_LOW_R_3_ARC_MID = 303;
  static constexpr unsigned ITEM_POINT_NP_LOW_R_3_ARC_HIGH = 304;
  static constexpr unsigned ITEM_POINT_R_3_BET_LOW = 305;
  static constexpr unsigned ITEM_POINT_R_5_ARC_HIGH = 400;
  static constexpr unsigned ITEM_POINT_NP_LOW_R_5_ARC_HIGH = 401;

  ScrollBlock(unsigned groundId, unsigned obstacleId = OBJ_NO, unsigned arrangementId = ITEM_NO);
  ScrollBlock(const ScrollBlock&) = delete;
  ScrollBlock& operator=(const ScrollBlock&) = delete;

  // Whether an id names an item arrangement (any other builds no items).
  static bool isArrangement(unsigned id);

  // Set and cleared by the stage scroller while the cell's container is in its layer.
  bool onStage = false;
  // The cell's extent along the level.
  double width = 0;

  // Children, back to front: the ground piece, the obstacle, the items in arrangement order.
  const display::ContainerPtr& getMC() const { return holderSP; }
  // None for holes and empty cells.
  const ItemObjectPtr& getGroundObj() const { return groundMc; }
  const ItemObjectPtr& getObjObj() const { return objMC; }
  const std::vector<ItemObjectPtr>& getItemObjs() const { return itemMC; }

  unsigned getMcId() const { return mcId; }
  unsigned getObjId() const { return objId; }
  unsigned getItemId() const { return itemId; }

  // Revives the items and then the obstacle when asked; always takes the cell off stage.
  void reset(bool reviveObstacle = false, bool reviveItems = false);

 private:
  // Heights above the ground line.
  static constexpr double BASE_LOW = 20;
  static constexpr double BASE_MID = 120;
  static constexpr double BASE_HIGH = 210;
  static constexpr double BASE_UNDER = 70;
  static constexpr double NO_GROUND_WIDTH = 150;

  enum class Anchor { CENTRE, FLUSH_LEFT, FLUSH_RIGHT };
  struct Placement {
    unsigned arrangement;
    unsigned object;
    Anchor anchor;
    double at;  // the fraction of the cell's width the item is centred on
    double bottom;
  };
  struct GroundCell {
    unsigned id;
    unsigned piece;       // the ItemObject id; unused by holes
    unsigned piecesWide;  // the cell's width in piece widths; 0: a hole, no piece
    bool pieceOnRight;    // after a hole the piece fills the cell's right half
    double holeWidth;
  };
  struct ObstacleCell {
    unsigned id;
    unsigned object;
    double bottom;
  };
  static std::span<const Placement> placements();
  static std::span<const GroundCell> groundCells();
  static std::span<const ObstacleCell> obstacleCells();

  void buildGround();
  void buildObstacle();
  void buildItems();

  display::ContainerPtr holderSP;
  unsigned mcId;
  ItemObjectPtr groundMc;
  unsigned objId;
  unsigned itemId;
  ItemObjectPtr objMC;
  std::vector<ItemObjectPtr> itemMC;
};

using ScrollBlockPtr = std::shared_ptr<ScrollBlock>;
