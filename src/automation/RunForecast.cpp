/*
 * Foresees how the run on stage goes for the hero under chosen presses, leaving the game's own
 * objects untouched. observe copies the hero and the cells and works out the scroll of the frames
 * ahead; step then plays one frame on a Hero passed by reference, and the other queries are loops
 * or searches around step. They are const and change only copies of the hero, so one snapshot can
 * answer many of them. Frame numbers count from the snapshot and must stay below horizon(),
 * because the scroll is looked up at frame + 1.
 */
#include "automation/RunForecast.h"

#include <algorithm>
#include <cmath>

#include "GameData/GameData.h"
#include "Objects/CharObject.h"
#include "Objects/ItemObject.h"
#include "Objects/RunRules.h"
#include "Screens/ScreenPlay.h"
#include "platform/system/Clock.h"

namespace {
using C = CharObject;
constexpr double FRAME_SECONDS = platform::Clock::FRAME_MS / 1000.0;
}  // namespace

RunForecast RunForecast::observe(const ScreenPlay& screen, const HeroShape& heroShape) {
  RunForecast forecast;
  const CharObject& hero = screen.getChar();
  const StageManager& stage = screen.getStage();
  const GameData& gd = GameData::getInstance();
  forecast.shape = heroShape;
  forecast.groundLine = stage.getGroundFlor();
  forecast.deathLine = stage.getGroundDead();
  forecast.jumpPower = hero.getJumpPower();
  forecast.spriteX = hero.getMC()->x;
  forecast.feetX = hero.getFeetPoint().x;
  forecast.feetOffsetY = hero.getGroundPoint().y;

  Hero& now = forecast.start;
  now.spriteY = hero.getMC()->y;
  now.speedY = hero.currentSpeedY;
  now.action = hero.currentAction;
  now.onGround = hero.onGround;
  now.doubleJump = hero.doubleJumpAvalible;
  now.slideHeld = screen.isSlidePressed();
  now.invincible = hero.invicibleCount;
  now.powaCount = hero.quibPowaCount;

  double knownRight = 0;
  for (const ScrollBlockPtr& block : stage.getOnStageGround()) {
    Cell cell;
    const display::ContainerPtr& mc = block->getMC();
    cell.x = mc->x;
    knownRight = std::max(knownRight, cell.x + block->width);
    auto placedIn = [&](const ItemObject& object) {
      return RunRules::placed(object.x, mc->y + object.y, object.getBoundRect().front());
    };
    // A ground piece that is no platform, or has no rectangle, still sets groundObject: step then
    // takes the hero off the ground there instead of skipping the cell.
    if (const ItemObjectPtr& ground = block->getGroundObj()) {
      cell.groundObject = true;
      if (ground->getIsPlataform() && !ground->getBoundRect().empty()) cell.ground = placedIn(*ground);
    }
    if (const ItemObjectPtr& obstacle = block->getObjObj();
        obstacle && obstacle->getIsAlive() && !obstacle->getBoundRect().empty()) {
      cell.obstacle = placedIn(*obstacle);
      // y grows downwards: with the ground line at 500, an obstacle ending at 470 hangs and one
      // ending at 471 does not.
      cell.hanging = cell.obstacle->bottom <= forecast.groundLine - HANGING_CLEARANCE;
    }
    // Items are numbered across all cells, so one flat list can mark the taken ones. Cells keeping
    // 2 and 3 items start at 0 and 2, and itemCount ends at 5; skipped items get no number.
    cell.firstItem = forecast.itemCount;
    for (const ItemObjectPtr& item : block->getItemObjs()) {
      if (!item->getIsAlive() || item->getBoundRect().empty()) continue;
      cell.items.push_back({placedIn(*item), item->getType()});
    }
    forecast.itemCount += cell.items.size();
    forecast.cells.push_back(std::move(cell));
  }

  // The scroll of the frames ahead, as the run loop will work it out; power mode runs out on its own.
  const double baseSpeed = hero.getBaseSpeedMulti();
  double widest = 0;
  for (const std::optional<BoundRect>& rect : heroShape) {
    if (rect) widest = std::max(widest, rect->right);
  }
  // The furthest right edge over all actions, so the horizon holds whichever action the hero is
  // in.
  const double heroRight = forecast.spriteX + widest;
  forecast.scrolled.push_back(0);
  int powa = hero.quibPowaCount;
  for (unsigned frame = 0; frame < MAX_FRAMES; ++frame) {
    const double multi = RunRules::speedMulti(baseSpeed, powa > 0);
    const double step =
        RunRules::scrollStep(-static_cast<double>(RunRules::GAME_SPEED) * gd.gameSpeedMulti * multi * FRAME_SECONDS);
    forecast.scrolled.push_back(forecast.scrolled.back() - step);
    if (powa > 0) --powa;
    // The forecast stops once the known cells no longer reach past the hero. With knownRight 900
    // and heroRight 200, a frame 10 that brings the scroll to 700 is left out: frames stays 10,
    // and frames 0 to 9 can be played.
    if (knownRight - forecast.scrolled.back() <= heroRight) break;
    forecast.frames = frame + 1;
  }
  return forecast;
}

std::optional<BoundRect> RunForecast::heroRect(const Hero& hero) const {
  // The range is tested before the table is read. Without a rectangle, step can still land the
  // hero but tests neither crashes nor pick-ups.
  if (hero.action >= shape.size() || !shape[hero.action]) return std::nullopt;
  return RunRules::placed(spriteX, hero.spriteY, *shape[hero.action]);
}

double RunForecast::feetY(const Hero& hero) const { return RunRules::feetY(hero.spriteY, feetOffsetY); }

bool RunForecast::canPress(const Hero& hero) {
  return hero.action == C::ACTION_RUNNING || hero.action == C::ACTION_SLICE ||
         (hero.action == C::ACTION_JUMP && hero.doubleJump);
}

bool RunForecast::wantsSlide(const Hero& hero, unsigned frame) const {
  const std::optional<BoundRect>& slide = shape[C::ACTION_SLICE];
  if (!slide) return false;
  // The lead follows the current speed: if this frame scrolls from 40 to 48, the slide's rectangle
  // is stretched 16 to the right. Only horizontal overlap counts.
  const double lead = SLIDE_LEAD_FRAMES * (scrolled[frame + 1] - scrolled[frame]);
  const double left = spriteX + slide->left;
  const double right = spriteX + slide->right + lead;
  for (const Cell& cell : cells) {
    if (!cell.obstacle || !cell.hanging) continue;
    const double x = cellX(cell, frame);
    if (x + cell.obstacle->left <= right && x + cell.obstacle->right >= left) return true;
  }
  (void)hero;
  return false;
}

void RunForecast::applyInputs(Hero& hero, unsigned frame, bool press) const {
  if (press) {
    // A slide has to end before the jump: the control is let go first.
    if (hero.slideHeld) {
      hero.slideHeld = false;
      if (hero.action == C::ACTION_SLICE) hero.action = C::ACTION_RUNNING;
    }
    if (hero.action == C::ACTION_RUNNING) {
      hero.action = C::ACTION_JUMP;
      hero.speedY = -jumpPower;
    } else if (hero.action == C::ACTION_JUMP && hero.doubleJump) {
      // The speed is replaced, not added to, so a double jump rises equally fast from any point of
      // the first. It is spent until the next landing.
      hero.speedY = -jumpPower;
      hero.doubleJump = false;
    }
  }
  const bool want = wantsSlide(hero, frame);
  // The control may go down in mid-air, even in the frame of a press. The action then stays a
  // jump, and step turns it into a slide on landing.
  if (want && !hero.slideHeld) {
    hero.slideHeld = true;
    if (hero.action == C::ACTION_RUNNING) hero.action = C::ACTION_SLICE;
  } else if (!want && hero.slideHeld) {
    hero.slideHeld = false;
    if (hero.action == C::ACTION_SLICE) hero.action = C::ACTION_RUNNING;
  }
}

double RunForecast::worth(unsigned type, const Liking& liking) {
  switch (type) {
    case ItemObject::TYPE_POINT: return liking.point;
    case ItemObject::TYPE_QUIBPOWER: return liking.quibPower;
    case ItemObject::TYPE_HEALTH: return liking.health;
    default: return 0;
  }
}

// The hero is changed in place even when the outcome is not GOING. Gains count only if liking,
// gained and taken are all given, and taken needs one entry for each of the itemCount items.
RunForecast::Outcome RunForecast::step(Hero& hero, unsigned frame, bool press, bool allowDip, const Liking* liking,
                                       double* gained, std::vector<std::uint8_t>* taken) const {
  applyInputs(hero, frame, press);
  if (RunRules::fellOut(feetY(hero), deathLine)) return Outcome::FELL;
  if (!hero.onGround) {
    RunRules::Body body{hero.spriteY, hero.speedY};
    RunRules::fall(body, feetOffsetY, groundLine, deathLine, hero.invincible > 0, false);
    hero.spriteY = body.spriteY;
    hero.speedY = body.speedY;
  }
  // Once one cell has caught the hero, later cells must not put it back in the air. Over the
  // second of three cells, the first clears onGround, the second lands and the third is passed
  // over. If none lands, falling starts with the next frame.
  bool landed = false;
  bool picked = false;
  for (const Cell& cell : cells) {
    const double x = cellX(cell, frame);
    if (!landed && cell.groundObject) {
      if (cell.ground && RunRules::lands(hero.speedY, feetX, feetY(hero), RunRules::placed(x, 0, *cell.ground))) {
        hero.spriteY = RunRules::spriteYForFeet(groundLine, feetOffsetY);
        hero.onGround = true;
        hero.doubleJump = true;
        if (hero.action == C::ACTION_JUMP) {
          hero.action = hero.slideHeld ? C::ACTION_SLICE : C::ACTION_RUNNING;
        }
        landed = true;
      } else {
        hero.onGround = false;
      }
    }
    // Worked out anew for each cell, since a landing just above may have changed the hero's height
    // and action.
    const std::optional<BoundRect> body = heroRect(hero);
    if (!body) continue;
    if (cell.obstacle && RunRules::crashes(body, hero.invincible, RunRules::placed(x, 0, *cell.obstacle))) {
      return Outcome::CRASHED;
    }
    // picked is tested per cell, not per item: several items of one cell can count in the same
    // frame, while later cells have to wait for another frame.
    if (!picked && gained && liking && taken) {
      for (std::size_t i = 0; i < cell.items.size(); ++i) {
        std::uint8_t& done = (*taken)[cell.firstItem + i];
        if (done) continue;
        const Item& item = cell.items[i];
        if (!RunRules::picksUp(*body, RunRules::placed(x, 0, item.rect))) continue;
        done = 1;
        *gained += worth(item.type, *liking);
        picked = true;
      }
    }
  }
  // Lowered after the cells, so a count of 1 still applies to the crash tests of this frame.
  if (hero.invincible > 0) --hero.invincible;
  if (hero.powaCount > 0) --hero.powaCount;
  // Without allowDip, sinking into a hole ends the run at once; with it, only the death line does,
  // at the start of a later frame.
  if (!allowDip && feetY(hero) > groundLine + IN_HOLE) return Outcome::FELL;
  return Outcome::GOING;
}

unsigned RunForecast::runUntilTrouble(Hero hero, unsigned frame, bool allowDip, std::vector<Hero>* states) const {
  for (; frame < frames; ++frame) {
    // Stored before the step, so the state of the failing frame is included and a press can still
    // be tried there.
    if (states) states->push_back(hero);
    if (step(hero, frame, false, allowDip) != Outcome::GOING) return frame;
  }
  return frames;
}

bool RunForecast::canGetThrough(const Hero& hero, unsigned frame, unsigned presses, bool allowDip, long& budget) const {
  std::vector<Hero> states;
  const unsigned trouble = runUntilTrouble(hero, frame, allowDip, &states);
  budget -= static_cast<long>(states.size());
  // Tested before the budget, so a run that reaches the horizon counts even if it used up the last
  // units.
  if (trouble >= frames) return true;
  if (presses == 0 || budget <= 0) return false;
  // The latest presses first: a jump at the last moment over a hole is the likeliest to carry.
  for (unsigned at = trouble + 1; at-- > frame;) {
    // states begins at frame, hence the offset. From frame 10 with trouble at 14, presses are
    // tried at 14 down to 10, reading entries 4 down to 0.
    const Hero& before = states[at - frame];
    if (!canPress(before)) continue;
    Hero pressed = before;
    --budget;
    if (step(pressed, at, true, allowDip) != Outcome::GOING) continue;
    // The search goes on behind the press with one press fewer, which bounds its depth; the budget
    // is shared by all branches.
    if (canGetThrough(pressed, at + 1, presses - 1, allowDip, budget)) return true;
    if (budget <= 0) return false;
  }
  return false;
}

std::optional<double> RunForecast::gainOf(const std::vector<unsigned>& pressFrames, const Liking& liking) const {
  Hero hero = start;
  double gained = 0;
  std::vector<std::uint8_t> taken(itemCount, 0);
  for (unsigned frame = 0; frame < frames; ++frame) {
    const bool press = std::find(pressFrames.begin(), pressFrames.end(), frame) != pressFrames.end();
    // Dips are not allowed here, so presses accepted by canGetThrough with allowDip can still
    // yield nothing. A run that merely picks up nothing returns 0 instead.
    if (step(hero, frame, press, false, &liking, &gained, &taken) != Outcome::GOING) return std::nullopt;
  }
  return gained;
}
