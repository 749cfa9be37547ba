#pragma once
#include <memory>

#include "Objects/BgLayer.h"
#include "platform/display/Container.h"

class AssetsManager;

// The stage's backdrop: a far layer that stands still and a near layer that scrolls slowly with the
// stage and wraps around.
class BackgroundManager : public display::Container {
 public:
  static constexpr unsigned BG_OFFICE = 0;
  static constexpr unsigned BG_FLOREST = 3;
  static constexpr double NEAR_PARALLAX = 0.1;
  static constexpr float OFFICE_NEAR_Y = 50;
  static constexpr float FLOREST_NEAR_Y = 0;

  BackgroundManager();

  // Rebuilds both layers for a background identifier; any other identifier leaves the background empty.
  void initBG(unsigned id);
  // Moves the near layer with the stage's scroll step.
  void updateBackGround(double step);

  const std::shared_ptr<BgLayer>& getFarLayer() const { return bgLayer1; }
  const std::shared_ptr<BgLayer>& getNearLayer() const { return bgLayer2; }

 private:
  AssetsManager& am;
  std::shared_ptr<BgLayer> bgLayer1;
  std::shared_ptr<BgLayer> bgLayer2;
};
