#pragma once
#include <cstdint>
#include <optional>

#include "automation/RunForecast.h"

namespace display {
class Stage;
}
class ScreenPlay;

// The built-in player of --autoplay. Before every frame of a run it looks at the cells on stage,
// foresees where the hero would crash or fall, and jumps, double-jumps and slides the way a careful
// player does: in the middle of the moment that works rather than at its edge, and for the items
// along the way when nothing threatens. It plays with the keyboard: its presses go through the stage
// to the run screen's key handlers, like anyone's.
class AutoPlayer {
 public:
  // Simulated frames one decision may cost at most.
  static constexpr long DECISION_BUDGET = 40000;
  // Presses a way through may take after the first one.
  static constexpr unsigned FOLLOW_UP_PRESSES = 3;
  // How far ahead a press for items alone is considered, in frames.
  static constexpr unsigned ITEM_LOOKAHEAD = 24;
  // A press for items must be worth more than this over running on.
  static constexpr double ITEM_MARGIN = 0.5;
  static constexpr double HEALTH_LIKING = 40;

  AutoPlayer() = default;

  // Presses and releases keys for the frame about to run; does nothing outside a run in play.
  void play(const ScreenPlay& screen, display::Stage& stage);

 private:
  bool decidePress(const RunForecast& forecast, const ScreenPlay& screen);
  bool pressForItems(const RunForecast& forecast, const ScreenPlay& screen);
  static bool bestEffortPress(const RunForecast& forecast, const std::vector<RunForecast::Hero>& states,
                              unsigned trouble);
  void sendKey(display::Stage& stage, bool down, bool jumpKey);
  const RunForecast::HeroShape& heroShape();

  std::optional<RunForecast::HeroShape> shape;
  std::uint64_t frameCount = 0;
  // The frame chosen for the next press while a hazard is on its way.
  std::optional<std::uint64_t> plannedPress;
};
