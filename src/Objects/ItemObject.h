#pragma once
#include <memory>
#include <vector>

#include "platform/display/Container.h"
#include "platform/display/FrameSprite.h"
#include "util/AniMap.h"
#include "util/BoundRect.h"

// One object of a level cell: a ground piece, an obstacle or a collectible, built from its object id.
// It knows its picture, kind, power, whether the hero can stand on it, whether it is still alive, its
// bound rectangle and its alive and dead animations. Its only child is its picture, at its origin.
class ItemObject : public display::Container {
 public:
  // Kinds.
  static constexpr unsigned TYPE_NO = 0;
  static constexpr unsigned TYPE_HEALTH = 1;
  static constexpr unsigned TYPE_POINT = 2;
  static constexpr unsigned TYPE_QUIBPOWER = 3;
  static constexpr unsigned TYPE_CHANGE_STAGE = 4;

  // Animations, the indices of aniMap.
  static constexpr unsigned ANI_ALIVE = 0;
  static constexpr unsigned ANI_DEAD = 1;

  // Collectibles.
  static constexpr unsigned OBJ_ITEM_1 = 0;
  static constexpr unsigned OBJ_ITEM_2 = 1;
  static constexpr unsigned OBJ_ITEM_3 = 2;
  static constexpr unsigned OBJ_ITEM_NP = 3;
  static constexpr unsigned OBJ_ITEM_POINT_RANDOM = 4;
  static constexpr unsigned OBJ_ITEM_HEALTH = 5;
  static constexpr unsigned OBJ_ITEM_SMALL_HEALTH = 6;

  // Ground pieces. A hole is a cell without ground, never an object: its id builds the empty object.
  static constexpr unsigned OBJ_HOLE = 100;
  static constexpr unsigned OBJ_GROUND_OFFICE = 101;
  static constexpr unsigned OBJ_GROUND_OFFICE_LEFT_HOLE = 103;
  static constexpr unsigned OBJ_GROUND_OFFICE_RIGHT_HOLE = 104;
  static constexpr unsigned OBJ_GROUND_FLOREST = 108;
  static constexpr unsigned OBJ_GROUND_FLOREST_LEFT_HOLE = 109;
  static constexpr unsigned OBJ_GROUND_FLOREST_RIGHT_HOLE = 110;

  // Obstacles.
  static constexpr unsigned OBJ_BOOK = 511;
  static constexpr unsigned OBJ_SHELF = 512;
  static constexpr unsigned OBJ_PC = 513;
  static constexpr unsigned OBJ_MOSNTER = 514;
  static constexpr unsigned OBJ_TREE_SMALL = 531;
  static constexpr unsigned OBJ_TREE_MID = 532;
  static constexpr unsigned OBJ_TREE_BIG = 533;

  explicit ItemObject(unsigned objectId);

  // Makes an animation current; the shown frame stays, the next steps go on from it.
  void setAnimation(unsigned animation);
  // One step of the current animation; a dying object hides when it reaches its dead end frame.
  void updateAnimation();
  bool hasAnimations() const { return hasAni; }

  bool getIsPlataform() const { return isPlataform; }
  unsigned getType() const { return itemType; }
  double getPower() const { return itemPower; }
  bool getIsAlive() const { return alive; }
  void setIsAlive(bool isAlive = true) { alive = isAlive; }
  const std::vector<BoundRect>& getBoundRect() const { return boundRect; }

  // Alive again: alive animation current, frame 0, shown.
  void reset();

  // The id the object was built as (the random point item reports the id it drew).
  unsigned getId() const { return objectId; }
  unsigned getCurrentAni() const { return currentAni; }
  // The frame the picture shows; 0 for the empty object.
  unsigned getFrame() const;
  // The picture's size in design units, from the first texture of its vector (0 without a picture).
  double getPictureWidth() const { return pictureWidth; }
  double getPictureHeight() const { return pictureHeight; }

 private:
  static constexpr unsigned ALIVE_ENTRY_ID = 1;
  static constexpr unsigned DEAD_ENTRY_ID = 2;

  static unsigned drawRandomPoint();
  bool buildGround(unsigned id);
  bool buildObstacle(unsigned id);
  bool buildCollectible(unsigned id);
  void makePicture(display::TextureVectorPtr frames);

  unsigned objectId;
  unsigned itemType = TYPE_NO;
  double itemPower = 0;
  bool isPlataform = false;
  bool alive = true;
  std::vector<BoundRect> boundRect;
  bool hasAni = false;
  std::shared_ptr<display::FrameSprite> picture;
  unsigned currentAni = ANI_ALIVE;
  std::vector<AniMap> aniMap;
  double pictureWidth = 0;
  double pictureHeight = 0;
};

using ItemObjectPtr = std::shared_ptr<ItemObject>;
