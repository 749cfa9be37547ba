/*
 * Lays out one leaderboard row from a Ranking: the background, three labels, then a face scaled to
 * a fixed width, added as children in that order.
 */
#include "Module/RankingHolder.h"

#include "Manager/AssetsManager.h"
#include "Module/MenuParts.h"

RankingHolder::RankingHolder(const Ranking& row) {
  bgImage = std::make_shared<display::Image>(MenuParts::texture(AssetsManager::BG_SELECT_CHAR_VET, 8));
  addChild(bgImage);
  placeLabel = MenuParts::label(13, 3, 36, 26, row.getRanking(), 18);
  addChild(placeLabel);
  nickLabel = MenuParts::label(100, 3, 190, 28, row.getNick(), 18, display::HAlign::LEFT);
  addChild(nickLabel);
  pointsLabel = MenuParts::label(296, 3, 114, 28, row.getScore(), 18, display::HAlign::RIGHT);
  addChild(pointsLabel);

  face = std::make_shared<display::FrameSprite>(AssetsManager::getInstance().getTextureVector(AssetsManager::MINI_FACE_VET));
  face->setFrame(row.getCharId());
  // Guards the division when the face has no width. A face 48 wide gets scale 0.5 and x = 78 - 12
  // = 66; y uses the height read after scaling.
  if (face->width() > 0) {
    face->scaleX = face->scaleY = FACE_DIAMETER / face->width();
    face->x = FACE_CENTRE_X - FACE_DIAMETER / 2;
    face->y = FACE_CENTRE_Y - face->height() / 2;
  }
  addChild(face);
}

float RankingHolder::rowHeight() const { return bgImage->height(); }
