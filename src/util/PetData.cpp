#include "util/PetData.h"

PetData::PetData(unsigned id) {
  if (id == 0) {
    name = "LightSaber";
    lema = "vruummn";
    actionTime = 220;
  }
}

void PetData::incLevel() {
  if (currentLevel < MAX_LEVEL) ++currentLevel;
}

unsigned PetData::getNextLevelNP() const { return BASE_PRICE + PRICE_STEP * currentLevel * currentLevel; }

void PetData::restaureLevel(unsigned level) {
  if (level <= MAX_LEVEL) currentLevel = level;
}

double PetData::getActionTime() const { return actionTime - actionTime * currentLevel / PAUSE_PARTS; }
