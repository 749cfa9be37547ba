#pragma once
#include <string>

// What a hero's and a pet's records share: the picker's texts, the lock, and the level bought with
// QuibPowa at a price that grows with the square of the level.
class ProgressRecord {
 public:
  static constexpr unsigned MAX_LEVEL = 4;

  const std::string& getName() const { return name; }
  const std::string& getLema() const { return lema; }
  const std::string& getUnlockMessage() const { return unlockString; }

  unsigned getLevel() const { return currentLevel; }
  void incLevel() {
    if (currentLevel < MAX_LEVEL) ++currentLevel;
  }
  unsigned getNextLevelNP() const { return basePrice + priceStep * currentLevel * currentLevel; }
  // Levels above the highest (a damaged or foreign store) are ignored.
  void restaureLevel(unsigned level) {
    if (level <= MAX_LEVEL) currentLevel = level;
  }

  bool getLocked() const { return locked; }
  void setUnlock() { locked = false; }
  void restaureLock(bool isLocked) { locked = isLocked; }

 protected:
  ProgressRecord(unsigned firstLevelPrice, unsigned priceGrowth) : basePrice(firstLevelPrice), priceStep(priceGrowth) {}

  std::string name;
  std::string lema;
  std::string unlockString = "unlock";
  bool locked = false;
  unsigned currentLevel = 0;

 private:
  unsigned basePrice;
  unsigned priceStep;
};
