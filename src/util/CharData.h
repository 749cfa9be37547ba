#pragma once
#include <string>

#include "util/ProgressRecord.h"

// One hero's record: what the picker shows, the lock, the level bought with QuibPowa and what the
// level and the hero's kind give to a run.
class CharData : public ProgressRecord {
 public:
  explicit CharData(unsigned id);

  double getJumpMod() const { return jumpPowerMod; }
  double getHPMod() const;
  double getSpeedMod() const { return speedMod; }

 private:
  static constexpr unsigned BASE_PRICE = 10;  // 10, 17, 38, 73 for levels 0 to 3
  static constexpr unsigned PRICE_STEP = 7;
  static constexpr double LEVELS_PER_HP = 15;  // fifteen levels would add a whole health multiplier

  double jumpPowerMod = 1;
  double HPMod = 1;
  double speedMod = 1;
};
