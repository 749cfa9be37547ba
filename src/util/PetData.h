#pragma once
#include <string>

#include "util/ProgressRecord.h"

// The pet's record: what the picker shows, the lock, the level bought with QuibPowa and the pause
// between its strikes that the level shortens.
class PetData : public ProgressRecord {
 public:
  explicit PetData(unsigned id);

  double getActionTime() const;

 private:
  static constexpr unsigned BASE_PRICE = 5;  // 5, 9, 21, 41 for levels 0 to 3
  static constexpr unsigned PRICE_STEP = 4;
  static constexpr double PAUSE_PARTS = 10;  // each level cuts one such part of the base pause

  double actionTime = 0;
};
