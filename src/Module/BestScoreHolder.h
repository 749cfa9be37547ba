#pragma once
#include <memory>

#include "GameData/Score.h"
#include "platform/display/Container.h"
#include "platform/display/FrameSprite.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"

// One row of the hub's best-score panel: the hero's face and name, the points and the date of a run.
class BestScoreHolder : public display::Container {
 public:
  static constexpr float FACE_CENTRE_X = 38;
  static constexpr float FACE_CENTRE_Y = 30;
  static constexpr float FACE_DIAMETER = 48;

  explicit BestScoreHolder(const Score& record);

  // The height of the row's picture; neighbouring rows overlap by its lip.
  float rowHeight() const;
  const std::string& nameText() const { return nameLabel->text(); }
  const std::string& pointsText() const { return pointsLabel->text(); }
  const std::string& dateText() const { return dateLabel->text(); }
  std::size_t faceFrame() const { return face->currentFrame(); }

 private:
  std::shared_ptr<display::Image> bgImage;
  std::shared_ptr<display::TextField> nameLabel;
  std::shared_ptr<display::TextField> pointsLabel;
  std::shared_ptr<display::TextField> dateLabel;
  std::shared_ptr<display::FrameSprite> face;
};
