/*
 * Turns an object id into a picture, a bound rectangle and, for obstacles and collectibles, two
 * animations. The constructor offers the id to three builders, each of which searches its own
 * constant table and fills the fields for its kind. An id found in none of them leaves an object
 * without a picture. Afterwards setAnimation() picks an entry of aniMap, and updateAnimation()
 * moves the picture towards that entry's end frame, one step a call.
 */
#include "Objects/ItemObject.h"

#include <algorithm>
#include <array>

#include "Manager/AssetsManager.h"
#include "platform/Platform.h"

using A = AssetsManager;

namespace {

struct GroundPiece {
  unsigned id;
  unsigned vector;
  unsigned texture;
  // The solid stretch, as fractions of the piece's width.
  double solidFrom;
  double solidTo;
};

struct Obstacle {
  unsigned id;
  unsigned vector;
  unsigned firstTexture;
  unsigned lastTexture;
  // Counted from firstTexture, as the picture holds only that range: textures 4 to 7 become frames
  // 0 to 3. It must lie within the range, because a picture that runs out of frames earlier never
  // reaches it, and a dead object then stays visible.
  unsigned deadEndFrame;
  // The rectangle is the picture less these margins, reaching down to its bottom.
  double sideInset;
  double topInset;
};

struct Collectible {
  unsigned id;
  unsigned vector;
  unsigned type;
  double power;
  unsigned aliveFrame;
  unsigned deadStartFrame;
  unsigned deadEndFrame;
};

constexpr double WHOLE = 1.0;
// The left-hole piece is solid over its first four fifths, the right-hole piece over its last fifth,
// so the open stretch lies on the hole's side.
constexpr double HOLE_EDGE_SOLID = 0.8;

constexpr std::array GROUND_PIECES{
    GroundPiece{ItemObject::OBJ_GROUND_OFFICE, A::STAGE_OFFICE, 2, 0, WHOLE},
    GroundPiece{ItemObject::OBJ_GROUND_OFFICE_LEFT_HOLE, A::STAGE_OFFICE, 3, 0, HOLE_EDGE_SOLID},
    // Both sides of an office hole share one picture.
    GroundPiece{ItemObject::OBJ_GROUND_OFFICE_RIGHT_HOLE, A::STAGE_OFFICE, 3, HOLE_EDGE_SOLID, WHOLE},
    GroundPiece{ItemObject::OBJ_GROUND_FLOREST, A::STAGE_HOBBIT_VET, 2, 0, WHOLE},
    GroundPiece{ItemObject::OBJ_GROUND_FLOREST_LEFT_HOLE, A::STAGE_HOBBIT_VET, 3, 0, HOLE_EDGE_SOLID},
    GroundPiece{ItemObject::OBJ_GROUND_FLOREST_RIGHT_HOLE, A::STAGE_HOBBIT_VET, 4, HOLE_EDGE_SOLID, WHOLE},
};

constexpr std::array OBSTACLES{
    Obstacle{ItemObject::OBJ_PC, A::STAGE_OFFICE, 4, 7, 3, 20, 15},
    Obstacle{ItemObject::OBJ_BOOK, A::STAGE_OFFICE, 8, 11, 3, 10, 10},
    Obstacle{ItemObject::OBJ_MOSNTER, A::STAGE_OFFICE, 12, 15, 3, 20, 20},
    Obstacle{ItemObject::OBJ_SHELF, A::STAGE_OFFICE, 16, 19, 3, 20, 0},
    Obstacle{ItemObject::OBJ_TREE_BIG, A::STAGE_HOBBIT_VET, 5, 13, 7, 20, 0},
    Obstacle{ItemObject::OBJ_TREE_MID, A::STAGE_HOBBIT_VET, 14, 22, 7, 20, 20},
    Obstacle{ItemObject::OBJ_TREE_SMALL, A::STAGE_HOBBIT_VET, 23, 30, 7, 10, 10},
};

constexpr std::array COLLECTIBLES{
    Collectible{ItemObject::OBJ_ITEM_1, A::ITEM_POINT1_VET, ItemObject::TYPE_POINT, 10, 0, 1, 13},
    Collectible{ItemObject::OBJ_ITEM_2, A::ITEM_POINT2_VET, ItemObject::TYPE_POINT, 15, 0, 1, 13},
    Collectible{ItemObject::OBJ_ITEM_3, A::ITEM_POINT3_VET, ItemObject::TYPE_POINT, 20, 0, 1, 13},
    Collectible{ItemObject::OBJ_ITEM_NP, A::ITEM_NP_VET, ItemObject::TYPE_QUIBPOWER, 1, 0, 1, 8},
    Collectible{ItemObject::OBJ_ITEM_HEALTH, A::ITEM_HEALTH_VET, ItemObject::TYPE_HEALTH, 0.3, 0, 2, 13},
    // Shares the big item's vector: frame 1 is the small one.
    Collectible{ItemObject::OBJ_ITEM_SMALL_HEALTH, A::ITEM_HEALTH_VET, ItemObject::TYPE_HEALTH, 0.2, 1, 2, 13},
};

template <typename Table>
const typename Table::value_type* findById(const Table& table, unsigned id) {
  auto found = std::find_if(table.begin(), table.end(), [id](const auto& entry) { return entry.id == id; });
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

ItemObject::ItemObject(unsigned id) : objectId(id == OBJ_ITEM_POINT_RANDOM ? drawRandomPoint() : id) {
  // Each builder returns false before it changes anything, so the chain stops at the first table
  // that knows the id. OBJ_HOLE is in none.
  if (!buildGround(objectId) && !buildObstacle(objectId) && !buildCollectible(objectId)) {
    // Gives even the empty object one rectangle, so the first element of boundRect can be read
    // without a check.
    boundRect.push_back({0, 0, 0, 0});
  }
  if (picture) addChild(picture);
}

// Two kinds only: the 20-point item is never drawn.
unsigned ItemObject::drawRandomPoint() {
  // Drawn once, before objectId is set, so the builders and getId() see the id of a real item.
  return platform::Platform::get().random().next() < 0.5 ? OBJ_ITEM_1 : OBJ_ITEM_2;
}

void ItemObject::makePicture(display::TextureVectorPtr frames) {
  // The size stays 0 when the first texture is missing. It is read before frames is moved away,
  // and the builders call this method first because their rectangles depend on the size.
  if (frames && !frames->empty() && frames->front()) {
    pictureWidth = frames->front()->width();
    pictureHeight = frames->front()->height();
  }
  picture = std::make_shared<display::FrameSprite>(std::move(frames));
}

bool ItemObject::buildGround(unsigned id) {
  const GroundPiece* piece = findById(GROUND_PIECES, id);
  if (!piece) return false;
  makePicture(A::getInstance().getTextureVector(piece->vector, piece->texture, piece->texture));
  isPlataform = true;
  // Left, top, right, bottom: a left-hole piece 200 wide is solid from 0 to 160, a right-hole
  // piece from 160 to 200.
  boundRect.push_back({piece->solidFrom * pictureWidth, 0, piece->solidTo * pictureWidth, pictureHeight});
  return true;
}

bool ItemObject::buildObstacle(unsigned id) {
  const Obstacle* obstacle = findById(OBSTACLES, id);
  if (!obstacle) return false;
  makePicture(A::getInstance().getTextureVector(obstacle->vector, obstacle->firstTexture, obstacle->lastTexture));
  // The order must match ANI_ALIVE and ANI_DEAD, which index this vector.
  aniMap = {AniMap(ALIVE_ENTRY_ID, 0, 0), AniMap(DEAD_ENTRY_ID, 0, obstacle->deadEndFrame)};
  hasAni = true;
  boundRect.push_back(
      {obstacle->sideInset, obstacle->topInset, pictureWidth - obstacle->sideInset, pictureHeight});
  return true;
}

bool ItemObject::buildCollectible(unsigned id) {
  const Collectible* item = findById(COLLECTIBLES, id);
  if (!item) return false;
  makePicture(A::getInstance().getTextureVector(item->vector));
  itemType = item->type;
  itemPower = item->power;
  aniMap = {AniMap(ALIVE_ENTRY_ID, item->aliveFrame, item->aliveFrame),
            AniMap(DEAD_ENTRY_ID, item->deadStartFrame, item->deadEndFrame)};
  hasAni = true;
  boundRect.push_back({0, 0, pictureWidth, pictureHeight});
  // Needed for the small health item, whose alive frame is 1; frame 0 would show the big one.
  picture->setFrame(item->aliveFrame);
  return true;
}

void ItemObject::setAnimation(unsigned animation) { currentAni = animation; }

void ItemObject::updateAnimation() {
  if (!picture || currentAni >= aniMap.size()) return;
  std::size_t frame = picture->currentFrame();
  if (frame + 1 < picture->numFrames()) picture->setFrame(++frame);
  // An alive obstacle has end frame 0, so the step to frame 1 is undone in the same call and it
  // stands still. A dead one with end frame 3 goes from 0 to 1 to 2 and is hidden on the third
  // call.
  const unsigned endFrame = aniMap[currentAni].getEndFrame();
  if (frame >= endFrame) {
    picture->setFrame(endFrame);
    // The dead end frame itself is never seen.
    if (currentAni == ANI_DEAD) visible = false;
  }
}

void ItemObject::reset() {
  alive = true;
  currentAni = ANI_ALIVE;
  if (picture) picture->setFrame(0);
  visible = true;
}

unsigned ItemObject::getFrame() const { return picture ? static_cast<unsigned>(picture->currentFrame()) : 0; }
