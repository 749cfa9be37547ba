#include "util/CharData.h"

#include <array>
#include <string_view>

namespace {

// What each hero brings to a run, by hero identifier.
struct HeroFigures {
  std::string_view name;
  std::string_view lema;
  double jumpPowerMod;
  double HPMod;
  double speedMod;
  bool locked;
  std::string_view unlockString;  // empty: the record's own default
};

constexpr std::array<HeroFigures, 4> HEROES{{
    {"Quib", "Lets go run!", 0.95, 1.1, 0.95, false, ""},
    {"Velma", "Saw a ghost!", 0.98, 1.05, 0.97, false, ""},
    {"Robo", "I am sad...", 0.92, 1.15, 0.93, true, "You need to have 100 QuibPowa to unlock"},
    {"Gimli", "Wait for me!", 0.9, 1.2, 0.9, true, "You need to set 20.000 score points to unlock"},
}};

}  // namespace

CharData::CharData(unsigned id) : ProgressRecord(BASE_PRICE, PRICE_STEP) {
  // Not a hero: a nameless record with neutral modifiers.
  if (id >= HEROES.size()) return;
  const HeroFigures& hero = HEROES[id];
  name = hero.name;
  lema = hero.lema;
  jumpPowerMod = hero.jumpPowerMod;
  HPMod = hero.HPMod;
  speedMod = hero.speedMod;
  locked = hero.locked;
  if (!hero.unlockString.empty()) unlockString = hero.unlockString;
}

double CharData::getHPMod() const { return HPMod + currentLevel / LEVELS_PER_HP; }
