#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "util/BoundRect.h"

class ScreenPlay;

// What the built-in player foresees: the run's own rules (RunRules) of motion, landing, crashing and
// pick-ups replayed on a copy of the cells on stage, frame by frame, for the hero as it would be after
// a given series of presses. Only the cells on stage are known, so the forecast ends where they end. The pet is left
// out: the player never counts on it.
class RunForecast {
 public:
  static constexpr unsigned MAX_FRAMES = 90;
  // The slide control goes down this many frames of scroll before a hanging obstacle arrives.
  static constexpr double SLIDE_LEAD_FRAMES = 2;
  // Obstacles whose bottom lies at least this far above the ground line are slid under.
  static constexpr double HANGING_CLEARANCE = 30;
  // Below the ground line by more than this at the end of a frame, the hero is in a hole.
  static constexpr double IN_HOLE = 0.01;

  enum class Outcome { GOING, CRASHED, FELL };

  struct Hero {
    float spriteY = 0;  // kept as the sprite keeps it, so landings fall on the same frames
    double speedY = 0;
    unsigned action = 0;
    bool onGround = false;
    bool doubleJump = true;
    bool slideHeld = false;
    unsigned invincible = 0;
    int powaCount = 0;
  };

  // The hero's rectangles by action (none for an action without one).
  using HeroShape = std::array<std::optional<BoundRect>, 5>;

  // What the player thinks a pickup is worth, by kind.
  struct Liking {
    double point = 1;
    double quibPower = 4;
    double health = 0;
  };

  // The run as it stands after the last frame.
  static RunForecast observe(const ScreenPlay& screen, const HeroShape& shape);

  const Hero& hero() const { return start; }
  // Frames the forecast can see ahead.
  unsigned horizon() const { return frames; }

  // Whether a press in this state does anything: a jump, a double jump, or a slide ended for a jump.
  static bool canPress(const Hero& hero);
  // The player's inputs before a frame: the press first, then the slide control as wanted.
  void applyInputs(Hero& hero, unsigned frame, bool press) const;

  // One frame from this state: the inputs, then the run loop. Pickups touched add to gained.
  Outcome step(Hero& hero, unsigned frame, bool press, bool allowDip, const Liking* liking = nullptr,
               double* gained = nullptr, std::vector<std::uint8_t>* taken = nullptr) const;

  // The first frame from this one that goes wrong without a press, or horizon() when none does. The
  // state at the start of every frame run is appended to states.
  unsigned runUntilTrouble(Hero hero, unsigned frame, bool allowDip, std::vector<Hero>* states = nullptr) const;

  // Whether some series of at most `presses` presses from this state gets through to the horizon.
  // Each simulated frame costs one unit of the budget; an exhausted budget answers false.
  bool canGetThrough(const Hero& hero, unsigned frame, unsigned presses, bool allowDip, long& budget) const;

  // What presses at exactly these frames gain up to the horizon, or nothing if they lead to trouble.
  std::optional<double> gainOf(const std::vector<unsigned>& pressFrames, const Liking& liking) const;

 private:
  struct Item {
    BoundRect rect;
    unsigned type;
  };
  struct Cell {
    double x = 0;
    bool groundObject = false;        // the cell has a ground piece, platform or not
    std::optional<BoundRect> ground;  // a platform's rectangle: x from the cell's left end, y in stage units
    std::optional<BoundRect> obstacle;
    bool hanging = false;
    std::vector<Item> items;
    std::size_t firstItem = 0;  // index of its first item among all the forecast's items
  };

  bool wantsSlide(const Hero& hero, unsigned frame) const;
  std::optional<BoundRect> heroRect(const Hero& hero) const;
  double feetY(const Hero& hero) const;
  double cellX(const Cell& cell, unsigned frame) const { return cell.x - scrolled[frame + 1]; }
  static double worth(unsigned type, const Liking& liking);

  Hero start;
  std::vector<Cell> cells;
  std::size_t itemCount = 0;
  // The scroll covered before frame f is scrolled[f]; scrolled[f + 1] once frame f has scrolled.
  std::vector<double> scrolled;
  unsigned frames = 0;
  double jumpPower = 0;
  double groundLine = 0;
  double deathLine = 0;
  double spriteX = 0;
  double feetX = 0;
  float feetOffsetY = 0;
  HeroShape shape{};
};
