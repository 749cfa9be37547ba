#include "automation/AutoPlayer.h"

#include <algorithm>

#include "GameData/GameData.h"
#include "Objects/CharObject.h"
#include "Screens/ScreenPlay.h"
#include "platform/display/Stage.h"

const RunForecast::HeroShape& AutoPlayer::heroShape() {
  if (!shape) {
    // Every hero shares the rectangles of its actions; a stand-in hero shows them.
    CharObject probe(GameData::getInstance());
    RunForecast::HeroShape rects{};
    for (unsigned action = 0; action < rects.size(); ++action) {
      probe.currentAction = action;
      rects[action] = probe.getBoundRect();
    }
    shape = rects;
  }
  return *shape;
}

void AutoPlayer::play(const ScreenPlay& screen, display::Stage& stage) {
  ++frameCount;
  // Hands off while the start notice is up or the game is paused.
  if (!screen.isPlaying()) {
    plannedPress.reset();
    return;
  }
  if (!screen.getChar().alive) {
    plannedPress.reset();
    if (screen.isSlidePressed()) sendKey(stage, false, false);
    return;
  }
  const RunForecast forecast = RunForecast::observe(screen, heroShape());
  const bool press = decidePress(forecast, screen);
  RunForecast::Hero next = forecast.hero();
  forecast.applyInputs(next, 0, press);

  if (press) {
    if (screen.isSlidePressed()) sendKey(stage, false, false);
    sendKey(stage, true, true);
    sendKey(stage, false, true);
  }
  // The slide control as the player wants it after the press (a press lets it go first).
  const bool heldNow = screen.isSlidePressed();
  if (next.slideHeld && !heldNow) sendKey(stage, true, false);
  if (!next.slideHeld && heldNow) sendKey(stage, false, false);
}

void AutoPlayer::sendKey(display::Stage& stage, bool down, bool jumpKey) {
  display::KeyEvent event{jumpKey ? display::Key::UP : display::Key::DOWN, down};
  stage.dispatchKey(event);
}

bool AutoPlayer::decidePress(const RunForecast& forecast, const ScreenPlay& screen) {
  std::vector<RunForecast::Hero> states;
  const unsigned trouble = forecast.runUntilTrouble(forecast.hero(), 0, false, &states);
  if (trouble >= forecast.horizon()) {
    plannedPress.reset();
    return pressForItems(forecast, screen);
  }

  long budget = DECISION_BUDGET;
  for (bool allowDip : {false, true}) {
    // Which frames from now to the trouble a first press could be made on, with a way through after.
    std::vector<bool> works(trouble + 1, false);
    bool any = false;
    for (unsigned at = 0; at <= trouble; ++at) {
      const RunForecast::Hero& before = states[at];
      if (!RunForecast::canPress(before)) continue;
      RunForecast::Hero pressed = before;
      if (forecast.step(pressed, at, true, allowDip) != RunForecast::Outcome::GOING) continue;
      if (forecast.canGetThrough(pressed, at + 1, FOLLOW_UP_PRESSES, allowDip, budget)) {
        works[at] = true;
        any = true;
      }
    }
    if (!any) continue;
    if (plannedPress && *plannedPress >= frameCount) {
      const std::uint64_t offset = *plannedPress - frameCount;
      if (offset <= trouble && works[offset]) return offset == 0;
    }
    // The middle of the first stretch of frames that work, as far from both of its ends as it goes.
    unsigned first = 0;
    while (!works[first]) ++first;
    unsigned last = first;
    while (last + 1 <= trouble && works[last + 1]) ++last;
    const unsigned chosen = first + (last - first) / 2;
    plannedPress = frameCount + chosen;
    return chosen == 0;
  }
  plannedPress.reset();
  return bestEffortPress(forecast, states, trouble);
}

bool AutoPlayer::bestEffortPress(const RunForecast& forecast, const std::vector<RunForecast::Hero>& states,
                                 unsigned trouble) {
  // Nothing gets through: put the trouble as far off as a single press can.
  unsigned bestAt = trouble + 1;
  unsigned bestReach = trouble;
  for (unsigned at = 0; at <= trouble; ++at) {
    if (!RunForecast::canPress(states[at])) continue;
    RunForecast::Hero pressed = states[at];
    if (forecast.step(pressed, at, true, true) != RunForecast::Outcome::GOING) continue;
    const unsigned reach = forecast.runUntilTrouble(pressed, at + 1, true);
    if (reach > bestReach) {
      bestReach = reach;
      bestAt = at;
    }
  }
  return bestAt == 0;
}

bool AutoPlayer::pressForItems(const RunForecast& forecast, const ScreenPlay& screen) {
  const CharObject& hero = screen.getChar();
  RunForecast::Liking liking;
  const double missing = 1 - std::clamp(hero.currentHP / hero.getMaxHP(), 0.0, 1.0);
  liking.health = HEALTH_LIKING * missing;
  const std::optional<double> running = forecast.gainOf({}, liking);
  if (!running) return false;
  std::vector<RunForecast::Hero> states;
  forecast.runUntilTrouble(forecast.hero(), 0, false, &states);
  double best = *running + ITEM_MARGIN;
  std::optional<unsigned> bestAt;
  const unsigned reach = std::min<unsigned>(ITEM_LOOKAHEAD, static_cast<unsigned>(states.size()));
  for (unsigned at = 0; at < reach; ++at) {
    if (!RunForecast::canPress(states[at])) continue;
    const std::optional<double> gain = forecast.gainOf({at}, liking);
    if (gain && *gain > best) {
      best = *gain;
      bestAt = at;
    }
  }
  return bestAt && *bestAt == 0;
}
