/*
 * Builds one cell of the level from three ids, each looked up in a fixed table: ground, obstacle
 * and item arrangement. The ground comes first because it sets the width from which the obstacle
 * and items take their x. Whatever was built is then added to one container, back to front. An id
 * without a table row builds no object, so the ground and obstacle pointers can be null and the
 * item list empty. Later, reset revives the existing objects rather than building new ones.
 */
#include "Objects/ScrollBlock.h"

#include <algorithm>
#include <array>

namespace {

// Returns the first row with this id, or null. The pointer leads into the table itself, so the
// table must outlive it; the static ones here do.
template <typename Table>
const typename Table::value_type* findById(const Table& table, unsigned id) {
  auto found = std::find_if(table.begin(), table.end(), [id](const auto& entry) { return entry.id == id; });
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

std::span<const ScrollBlock::GroundCell> ScrollBlock::groundCells() {
  using I = ItemObject;
  // The size must match the number of rows. A spare row would be filled with zeros, match NO_BLOCK
  // and give that cell a width of 0 instead of NO_GROUND_WIDTH.
  static constexpr std::array<GroundCell, 9> TABLE{{
      {HOLE_SMALL, 0, 0, false, 100},
      {HOLE_MID, 0, 0, false, 180},
      {HOLE_BIG, 0, 0, false, 250},
      {OFFICE_GROUND, I::OBJ_GROUND_OFFICE, 1, false, 0},
      {OFFICE_GROUND_LEFT_HOLE, I::OBJ_GROUND_OFFICE_LEFT_HOLE, 2, false, 0},
      {OFFICE_GROUND_RIGHT_HOLE, I::OBJ_GROUND_OFFICE_RIGHT_HOLE, 2, true, 0},
      {FLOREST_GROUND, I::OBJ_GROUND_FLOREST, 1, false, 0},
      {FLOREST_GROUND_LEFT_HOLE, I::OBJ_GROUND_FLOREST_LEFT_HOLE, 2, false, 0},
      {FLOREST_GROUND_RIGHT_HOLE, I::OBJ_GROUND_FLOREST_RIGHT_HOLE, 2, true, 0},
  }};
  return TABLE;
}

// Bottom edges above the ground line; a negative one sinks the obstacle's foot into the ground.
std::span<const ScrollBlock::ObstacleCell> ScrollBlock::obstacleCells() {
  using I = ItemObject;
  // The bottom is subtracted from y, so -10 for a picture 80 high gives y = -70 and leaves its
  // lowest 10 units below the ground line.
  static constexpr std::array<ObstacleCell, 7> TABLE{{
      {OBJ_PC, I::OBJ_PC, 0},
      {OBJ_BOOK, I::OBJ_BOOK, -10},
      {OBJ_MONSTER, I::OBJ_MOSNTER, 0},
      {OBJ_SHELF, I::OBJ_SHELF, BASE_UNDER},
      {OBJ_TREE_SMALL, I::OBJ_TREE_SMALL, -8},
      {OBJ_TREE_MID, I::OBJ_TREE_MID, -10},
      {OBJ_TREE_BIG, I::OBJ_TREE_BIG, BASE_UNDER},
  }};
  return TABLE;
}

// Every item of every arrangement, in arrangement order. Anchors at 0 and 1 centre an item on the
// cell's ends, so that half of it hangs over the neighbouring cell and arcs join across cells.
std::span<const ScrollBlock::Placement> ScrollBlock::placements() {
  constexpr unsigned P = ItemObject::OBJ_ITEM_POINT_RANDOM;
  constexpr unsigned Q = ItemObject::OBJ_ITEM_NP;
  constexpr unsigned H = ItemObject::OBJ_ITEM_HEALTH;
  constexpr unsigned S = ItemObject::OBJ_ITEM_SMALL_HEALTH;
  constexpr Anchor AT = Anchor::CENTRE;
  constexpr double LOW = BASE_LOW;
  constexpr double LOW_SECOND = BASE_LOW + 10;
  // Works out at 60, between LOW at 20 and MID at 120; SHOULDER below is 185, just under HIGH at
  // 210.
  constexpr double LOW_STEP = BASE_MID / 2;
  constexpr double MID = BASE_MID;
  constexpr double MID_TOP = BASE_MID + 30;
  constexpr double SHOULDER = BASE_HIGH - 25;
  constexpr double HIGH = BASE_HIGH;
  // Rows of one arrangement share its id, and their order becomes the order of the items in the
  // cell. Here too the size must equal the row count: a zero-filled row would make isArrangement
  // accept 0.
  static constexpr std::array<Placement, 52> TABLE{{
      {ITEM_NP_HIGH, Q, AT, 0.5, HIGH},
      {ITEM_NP_MID, Q, AT, 0.5, MID},
      {ITEM_NP_LOW, Q, AT, 0.5, LOW},
      {ITEM_NP_LOW_MID, Q, AT, 0.5, LOW_STEP},
      {ITEM_HEAL_MID, H, AT, 0.5, MID},
      {ITEM_SMALL_HEAL_MID, S, AT, 0.5, MID},
      {ITEM_POINT_R_1_LOW, P, AT, 0.5, LOW_STEP},
      {ITEM_POINT_R_1_MID, P, AT, 0.5, MID},
      {ITEM_POINT_R_1_ARC_START, P, AT, 0.5, LOW_STEP},
      {ITEM_POINT_R_1_ARC_END, P, AT, 0.5, LOW_STEP},
      {ITEM_POINT_R_2_LOW, P, AT, 0.25, LOW},
      {ITEM_POINT_R_2_LOW, P, AT, 0.75, LOW_SECOND},
      {ITEM_POINT_R_2_ARC_START_MID, P, AT, 0.25, LOW},
      {ITEM_POINT_R_2_ARC_START_MID, P, AT, 0.75, LOW_STEP},
      {ITEM_POINT_R_2_ARC_END_MID, P, AT, 0.25, LOW_STEP},
      {ITEM_POINT_R_2_ARC_END_MID, P, AT, 0.75, LOW},
      {ITEM_POINT_R_2_ARC_START_HIGH, P, AT, 0.2, LOW_STEP},
      {ITEM_POINT_R_2_ARC_START_HIGH, P, AT, 0.6, MID},
      {ITEM_POINT_R_2_ARC_END_HIGH, P, AT, 0.4, MID},
      {ITEM_POINT_R_2_ARC_END_HIGH, P, AT, 0.8, LOW_STEP},
      {ITEM_POINT_R_2_ARC_MID, P, AT, 0.25, MID},
      {ITEM_POINT_R_2_ARC_MID, P, AT, 0.75, MID},
      {ITEM_POINT_R_3_ARC_HIGH, P, AT, 0, SHOULDER},
      {ITEM_POINT_R_3_ARC_HIGH, P, AT, 0.5, HIGH},
      {ITEM_POINT_R_3_ARC_HIGH, P, AT, 1, SHOULDER},
      {ITEM_POINT_NP_R_3_ARC_HIGH, P, AT, 0, SHOULDER},
      {ITEM_POINT_NP_R_3_ARC_HIGH, Q, AT, 0.5, HIGH},
      {ITEM_POINT_NP_R_3_ARC_HIGH, P, AT, 1, SHOULDER},
      {ITEM_POINT_NP_R_3_ARC_MID, P, AT, 0.25, MID},
      {ITEM_POINT_NP_R_3_ARC_MID, Q, AT, 0.5, MID_TOP},
      {ITEM_POINT_NP_R_3_ARC_MID, P, AT, 0.75, MID},
      {ITEM_POINT_NP_LOW_R_3_ARC_MID, P, AT, 0.25, MID},
      {ITEM_POINT_NP_LOW_R_3_ARC_MID, Q, AT, 0.5, LOW},
      {ITEM_POINT_NP_LOW_R_3_ARC_MID, P, AT, 0.75, MID},
      {ITEM_POINT_NP_LOW_R_3_ARC_HIGH, P, AT, 0, SHOULDER},
      {ITEM_POINT_NP_LOW_R_3_ARC_HIGH, P, AT, 0.5, HIGH},
      {ITEM_POINT_NP_LOW_R_3_ARC_HIGH, Q, AT, 0.5, LOW},
      {ITEM_POINT_NP_LOW_R_3_ARC_HIGH, P, AT, 1, SHOULDER},
      {ITEM_POINT_R_3_BET_LOW, P, AT, 0.15, LOW_STEP},
      {ITEM_POINT_R_3_BET_LOW, P, AT, 0.5, LOW},
      {ITEM_POINT_R_3_BET_LOW, P, AT, 0.85, LOW_STEP},
      {ITEM_POINT_R_5_ARC_HIGH, P, Anchor::FLUSH_LEFT, 0, MID},
      {ITEM_POINT_R_5_ARC_HIGH, P, AT, 0.25, SHOULDER},
      {ITEM_POINT_R_5_ARC_HIGH, P, AT, 0.5, HIGH},
      {ITEM_POINT_R_5_ARC_HIGH, P, AT, 0.75, SHOULDER},
      {ITEM_POINT_R_5_ARC_HIGH, P, Anchor::FLUSH_RIGHT, 1, MID},
      {ITEM_POINT_NP_LOW_R_5_ARC_HIGH, P, Anchor::FLUSH_LEFT, 0, MID},
      {ITEM_POINT_NP_LOW_R_5_ARC_HIGH, P, AT, 0.25, SHOULDER},
      {ITEM_POINT_NP_LOW_R_5_ARC_HIGH, P, AT, 0.5, HIGH},
      {ITEM_POINT_NP_LOW_R_5_ARC_HIGH, Q, AT, 0.5, LOW},
      {ITEM_POINT_NP_LOW_R_5_ARC_HIGH, P, AT, 0.75, SHOULDER},
      {ITEM_POINT_NP_LOW_R_5_ARC_HIGH, P, Anchor::FLUSH_RIGHT, 1, MID},
  }};
  return TABLE;
}

bool ScrollBlock::isArrangement(unsigned id) {
  // ITEM_NO is a valid choice but has no rows, so the search below would reject it.
  if (id == ITEM_NO) return true;
  auto all = placements();
  return std::any_of(all.begin(), all.end(), [id](const Placement& item) { return item.arrangement == id; });
}

ScrollBlock::ScrollBlock(unsigned groundId, unsigned obstacleId, unsigned arrangementId)
    : holderSP(std::make_shared<display::Container>()), mcId(groundId), objId(obstacleId), itemId(arrangementId) {
  // The order matters: buildObstacle and buildItems read the width that buildGround sets, and
  // would place everything around a width of 0 if they ran before it.
  buildGround();
  buildObstacle();
  buildItems();
  if (groundMc) holderSP->addChild(groundMc);
  if (objMC) holderSP->addChild(objMC);
  for (const auto& item : itemMC) holderSP->addChild(item);
}

void ScrollBlock::buildGround() {
  const GroundCell* cell = findById(groundCells(), mcId);
  if (!cell) {
    // NO_BLOCK and unknown ids both end here, as an empty stretch that still takes up room in the
    // level.
    width = NO_GROUND_WIDTH;
    return;
  }
  if (cell->piecesWide == 0) {
    width = cell->holeWidth;
    return;
  }
  groundMc = std::make_shared<ItemObject>(cell->piece);
  const double pieceWidth = groundMc->getPictureWidth();
  // A piece 200 wide with piecesWide 2 makes a cell 400 wide. The piece then stands at x = 0, or
  // at 200 when pieceOnRight is set, and the other half stays open.
  width = pieceWidth * cell->piecesWide;
  groundMc->x = static_cast<float>(cell->pieceOnRight ? pieceWidth : 0);
  groundMc->y = 0;
}

void ScrollBlock::buildObstacle() {
  const ObstacleCell* cell = findById(obstacleCells(), objId);
  if (!cell) return;
  objMC = std::make_shared<ItemObject>(cell->object);
  // In a cell 400 wide, an obstacle 100 wide and 80 high with bottom 70 gets x = 150 and y = -150.
  objMC->x = static_cast<float>(width / 2 - objMC->getPictureWidth() / 2);
  objMC->y = static_cast<float>(-objMC->getPictureHeight() - cell->bottom);
}

void ScrollBlock::buildItems() {
  for (const Placement& placement : placements()) {
    if (placement.arrangement != itemId) continue;
    auto item = std::make_shared<ItemObject>(placement.object);
    // Each item's own size, taken after the random point draw.
    const double w = item->getPictureWidth();
    const double h = item->getPictureHeight();
    // With a width of 400 and an item 40 wide, 0.25 gives x = 80 and 0 gives -20, half outside the
    // cell. The flush anchors ignore the fraction and keep the item inside, at 0 or 360.
    double x = placement.at * width - w / 2;
    if (placement.anchor == Anchor::FLUSH_LEFT) x = 0;
    if (placement.anchor == Anchor::FLUSH_RIGHT) x = width - w;
    item->x = static_cast<float>(x);
    item->y = static_cast<float>(-h - placement.bottom);
    itemMC.push_back(std::move(item));
  }
}

void ScrollBlock::reset(bool reviveObstacle, bool reviveItems) {
  if (reviveItems) {
    for (const auto& item : itemMC) item->reset();
  }
  if (reviveObstacle && objMC) objMC->reset();
  // Only the flag changes here; the container is not taken out of its parent.
  onStage = false;
}
