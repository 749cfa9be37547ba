/*
 * Keeps a row's parts as members after the constructor has added them as children, so that the
 * accessors can read back what the row shows.
 */
#pragma once
#include <memory>

#include "GameData/Ranking.h"
#include "platform/display/Container.h"
#include "platform/display/FrameSprite.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"

// One row of the hub's leaderboard panel: place, face, nick and points, as the service sent them.
class RankingHolder : public display::Container {
 public:
  // In the row's own coordinates: a face 24 wide centred on 78 covers 66 to 90, between the place
  // label ending at 49 and the nick label starting at 100.
  static constexpr float FACE_CENTRE_X = 78;
  static constexpr float FACE_CENTRE_Y = 16;
  static constexpr float FACE_DIAMETER = 24;

  explicit RankingHolder(const Ranking& row);

  float rowHeight() const;
  const std::string& placeText() const { return placeLabel->text(); }
  const std::string& nickText() const { return nickLabel->text(); }
  const std::string& pointsText() const { return pointsLabel->text(); }
  std::size_t faceFrame() const { return face->currentFrame(); }

 private:
  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::TextField> placeLabel;
  std::shared_ptr<display::TextField> nickLabel;
  std::shared_ptr<display::TextField> pointsLabel;
  std::shared_ptr<display::FrameSprite> face;
};
