#pragma once
#include <string>

// The pet's record: what the picker shows, the lock, the level bought with QuibPowa and the pause
// between its strikes that the level shortens.
class PetData {
 public:
  static constexpr unsigned MAX_LEVEL = 4;

  explicit PetData(unsigned id);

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

  double getActionTime() const;

 private:
  static constexpr unsigned BASE_PRICE = 5;
  static constexpr unsigned PRICE_STEP = 4;
  static constexpr double PAUSE_PARTS = 10;  // each level cuts one such part of the base pause

  std::string name;
  std::string lema;
  double actionTime = 0;
  std::string unlockString = "unlock";
  bool locked = false;
  unsigned currentLevel = 0;
};
