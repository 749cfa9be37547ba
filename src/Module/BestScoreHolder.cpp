/*
 * Builds one finished row in the constructor: a background picture, three text labels and a hero
 * face, added in that order so the later ones lie over the picture.
 */
#include "Module/BestScoreHolder.h"

#include <string>

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"
#include "Module/MenuParts.h"

BestScoreHolder::BestScoreHolder(const Score& record) {
  GameData& data = GameData::getInstance();
  bgImage = std::make_shared<display::Image>(MenuParts::texture(AssetsManager::BG_SELECT_CHAR_VET, 7));
  addChild(bgImage);

  // A charId past the end of charsData gives an empty name instead of a read outside the list.
  const std::string heroName = record.charId < data.charsData.size() ? data.charsData[record.charId].getName() : "";
  nameLabel = MenuParts::label(76, 8, 200, 16, heroName, 12, display::HAlign::LEFT, display::VAlign::TOP);
  addChild(nameLabel);
  pointsLabel = MenuParts::label(76, 26, 200, 26, std::to_string(record.score), 18, display::HAlign::LEFT,
                                 display::VAlign::TOP);
  addChild(pointsLabel);
  dateLabel = MenuParts::label(270, 19, 150, 24, record.getFormatedDate(), 16);
  addChild(dateLabel);

  face = std::make_shared<display::FrameSprite>(AssetsManager::getInstance().getTextureVector(AssetsManager::MINI_FACE_VET));
  face->setFrame(record.charId);
  // The width is a divisor below, so zero must be kept out. A face 96 wide gets scale 48 / 96 =
  // 0.5 and x = 38 - 24 = 14.
  if (face->width() > 0) {
    face->scaleX = face->scaleY = FACE_DIAMETER / face->width();
    face->x = FACE_CENTRE_X - FACE_DIAMETER / 2;
    face->y = FACE_CENTRE_Y - face->height() / 2;
  }
  addChild(face);
}

float BestScoreHolder::rowHeight() const { return bgImage->height(); }
