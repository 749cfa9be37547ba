#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "Manager/BackgroundManager.h"
#include "Objects/ScrollBlock.h"
#include "platform/display/Container.h"
#include "platform/display/Events.h"
#include "platform/display/Geometry.h"

class StateSink;
class CharObject;
class GameData;
class PetObject;
class StagesData;

// Everything of a run drawn under the heads-up display: the background, the level's cells and the
// hero with the pet. It scrolls the current block list, brings cells in at the right edge, takes them
// out at the left edge, and when the list runs low fades over to a list of the other stage.
//
// Only the cells on stage are touched each frame: one unbroken run of the list from currentScrollPos,
// covering the 0 to 800 strip and ending with the first cell whose left edge lies beyond it.
class StageManager {
 public:
  static constexpr double GROUND_FLOR = 390;
  static constexpr unsigned DEAD_MARGIN = 200;
  // Where the hero's feet are placed: it never moves horizontally, the stage scrolls under it.
  static constexpr display::Point CHAR_INITIAL_POS{210, 390};
  // At most this many cells left from the leftmost on stage starts the change to the other stage.
  static constexpr unsigned CELLS_LEFT_FOR_CHANGE = 10;
  static constexpr double FADE_STEP = 0.05;
  static constexpr unsigned FADE_OUT_LAST_FRAME = 19;
  static constexpr unsigned SWAP_FRAME = 25;
  static constexpr unsigned FADE_IN_FIRST_FRAME = 31;
  static constexpr unsigned CHANGE_LAST_FRAME = 61;

  StageManager();
  ~StageManager();
  StageManager(const StageManager&) = delete;
  StageManager& operator=(const StageManager&) = delete;

  // Puts the hero's sprite, and the pet above it, into the character layer, the feet at the start point.
  void addCharacter(CharObject& hero, std::shared_ptr<PetObject> pet = nullptr);
  // The run from the beginning: a new catalogue, a new background and the first pier list.
  void initStage();
  void changeStage(unsigned stage = 0);
  // One frame of scrolling; a negative speed scrolls to the left.
  void updateStage(double speed);
  // The cells on stage, leftmost first.
  std::vector<ScrollBlockPtr> getOnStageGround() const;
  void dispose();

  const display::ContainerPtr& getStageSp() const { return stageSP; }
  double getGroundFlor() const { return groundFlor; }
  unsigned getGroundDead() const { return groundDead; }

  unsigned getCurrentStage() const { return currentStage; }
  unsigned getCurrentScrollPos() const { return currentScrollPos; }
  bool isChangingStage() const { return changingStage; }
  unsigned getTimeCount() const { return timeCount; }
  double getStageSpeed() const { return stageSpeed; }
  const std::vector<ScrollBlockPtr>& getStageGround() const { return stageGround; }
  const std::shared_ptr<BackgroundManager>& getStageBg() const { return stageBgSP; }
  const display::ContainerPtr& getScrollerLayer() const { return stageScrollerSP; }
  const display::ContainerPtr& getCharLayer() const { return stageCharSP; }

  // Scrolls this block list from its start in place of the current one (tools, tests and benchmarks
  // that need a list of their own making). Nothing else of the stage changes.
  void setStageGround(std::vector<ScrollBlockPtr> blocks);

  // The scroller's state for the frame trace.
  void trace(StateSink& stage) const;

 private:
  void addLayers();
  void stepStageChange();
  void swapStage();
  void stopStageChange();

  GameData& gd;
  unsigned currentStage = 0;
  std::unique_ptr<StagesData> stageData;
  std::vector<ScrollBlockPtr> stageGround;
  double groundFlor = GROUND_FLOR;
  unsigned groundDead;
  double stageSpeed = 0;
  unsigned timeCount = 0;
  bool changingStage = false;
  unsigned currentScrollPos = 0;
  display::ContainerPtr stageSP;
  std::shared_ptr<BackgroundManager> stageBgSP;
  display::ContainerPtr stageCharSP;
  display::ContainerPtr stageScrollerSP;
  display::Point charInitialPos = CHAR_INITIAL_POS;
  std::optional<display::HandlerId> stageChangeHandler;
};
