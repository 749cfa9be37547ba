#pragma once
#include <string>

// One hero's record: what the picker shows, the lock, the level bought with QuibPowa and what the
// level and the hero's kind give to a run.
class CharData {
 public:
  static constexpr unsigned MAX_LEVEL = 4;

  explicit CharData(unsigned id);

  const std::string& getName() const { return name; }
  const std::string& getLema() const { return lema; }
  const std::string& getUnlockMessage() const { return unlockString; }

  unsigned getLevel() const { return currentLevel; }
  void incLevel();
  unsigned getNextLevelNP() const;
  void restaureLevel(unsigned level);

  bool getLocked() const { return locked; }
  void setUnlock() { locked = false; }
  void restaureLock(bool isLocked) { locked = isLocked; }

  double getJumpMod() const { return jumpPowerMod; }
  double getHPMod() const;
  double getSpeedMod() const { return speedMod; }

 private:
  static constexpr unsigned BASE_PRICE = 10;
  static constexpr unsigned PRICE_STEP = 7;
  static constexpr double LEVELS_PER_HP = 15;  // fifteen levels would add a whole health multiplier

  std::string name;
  std::string lema;
  std::string unlockString = "unlock";
  double jumpPowerMod = 1;
  double HPMod = 1;
  double speedMod = 1;
  bool locked = false;
  unsigned currentLevel = 0;
};
