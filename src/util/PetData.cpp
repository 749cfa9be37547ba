#include "util/PetData.h"

#include <array>
#include <string_view>

namespace {

// What each pet brings to a run, by pet identifier.
struct PetFigures {
  std::string_view name;
  std::string_view lema;
  double actionTime;  // the pause between its strikes at level 0
};

constexpr std::array<PetFigures, 1> PETS{{
    {"LightSaber", "vruummn", 220},
}};

}  // namespace

PetData::PetData(unsigned id) : ProgressRecord(BASE_PRICE, PRICE_STEP) {
  if (id >= PETS.size()) return;
  name = PETS[id].name;
  lema = PETS[id].lema;
  actionTime = PETS[id].actionTime;
}

double PetData::getActionTime() const { return actionTime - actionTime * currentLevel / PAUSE_PARTS; }
