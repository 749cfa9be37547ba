#include "util/PetData.h"

PetData::PetData(unsigned id) : ProgressRecord(BASE_PRICE, PRICE_STEP) {
  if (id == 0) {
    name = "LightSaber";
    lema = "vruummn";
    actionTime = 220;
  }
}

double PetData::getActionTime() const { return actionTime - actionTime * currentLevel / PAUSE_PARTS; }
