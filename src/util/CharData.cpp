#include "util/CharData.h"

CharData::CharData(unsigned id) : ProgressRecord(BASE_PRICE, PRICE_STEP) {
  switch (id) {
    case 0:
      name = "Quib";
      lema = "Lets go run!";
      jumpPowerMod = 0.95;
      HPMod = 1.1;
      speedMod = 0.95;
      break;
    case 1:
      name = "Velma";
      lema = "Saw a ghost!";
      jumpPowerMod = 0.98;
      HPMod = 1.05;
      speedMod = 0.97;
      break;
    case 2:
      name = "Robo";
      lema = "I am sad...";
      jumpPowerMod = 0.92;
      HPMod = 1.15;
      speedMod = 0.93;
      locked = true;
      unlockString = "You need to have 100 QuibPowa to unlock";
      break;
    case 3:
      name = "Gimli";
      lema = "Wait for me!";
      jumpPowerMod = 0.9;
      HPMod = 1.2;
      speedMod = 0.9;
      locked = true;
      unlockString = "You need to set 20.000 score points to unlock";
      break;
    default:  // not a hero: a nameless record with neutral modifiers
      break;
  }
}

double CharData::getHPMod() const { return HPMod + currentLevel / LEVELS_PER_HP; }
