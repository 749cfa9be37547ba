#pragma once
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameData/GameData.h"
#include "Objects/RunTestSupport.h"
#include "Objects/ScrollBlock.h"
#include "automation/AutoPlayer.h"
#include "Screens/ScreenPlay.h"
#include "platform/Platform.h"
#include "platform/display/Stage.h"

namespace play_test {

// A run screen in this process, on a stage of its own, stepped frame by frame on a fixed-step clock
// the way the frame loop steps it: keys first (the built-in player's, when asked), then the frame's
// handlers. The start notice is switched off, so the run starts at once.
class PlayHarness {
 public:
  static constexpr double START_MILLIS = 10000;
  static constexpr unsigned TRAILING_GROUND = 12;

  explicit PlayHarness(unsigned hero = GameData::CHAR_QUIB) {
    run_test::ensureRunAssets();
    run_test::takeGameSounds();
    noticeWas = gd.showDesktopStart;
    heroWas = gd.charSelected;
    gd.showDesktopStart = false;
    gd.charSelected = hero;
    for (CharData& record : gd.charsData) record.restaureLevel(0);
    for (PetData& record : gd.petsData) record.restaureLevel(0);
    // The run's music is read from the committed sounds.
    assetsWere = platform::Platform::get().assetsDir();
    platform::Platform::get().setAssetsDir(QUIB_SOURCE_DIR "/assets");
    clock.setMillis(START_MILLIS);
    stage->addScene(root);
    screen = std::make_unique<ScreenPlay>(*root);
    takeSounds();
  }
  ~PlayHarness() {
    screen.reset();
    gd.showDesktopStart = noticeWas;
    gd.charSelected = heroWas;
    gd.gameSpeedMulti = 1;
    clock.setFixedStep(false);
    platform::Platform::get().setAssetsDir(assetsWere);
  }
  PlayHarness(const PlayHarness&) = delete;
  PlayHarness& operator=(const PlayHarness&) = delete;

  // Lays these cells as the run's level in place of the catalogue's list, the first one at firstX
  // before the next frame's scroll, the others joined on as they come on. Plain ground follows, enough
  // to keep the change to the other stage away for as long as the cells are on stage.
  void lay(std::vector<ScrollBlockPtr> cells, float firstX = 0) {
    if (!cells.empty()) cells.front()->getMC()->x = firstX;
    for (unsigned i = 0; i < TRAILING_GROUND; ++i) cells.push_back(std::make_shared<ScrollBlock>(ScrollBlock::OFFICE_GROUND));
    screen->getStageManager().setStageGround(std::move(cells));
  }
  // The level stands still and health does not drain: only what the test sets up happens.
  void freeze() { gd.gameSpeedMulti = 0; }
  // The hero in the air at these feet and speed.
  void airborne(double feet, double speed) {
    hero().setFeetY(feet);
    hero().currentSpeedY = speed;
    hero().onGround = false;
  }
  // A touch begun and ended at the centre of the topmost visible object with this name.
  bool tap(const std::string& objectName) {
    auto centre = stage->findNamedCentre(objectName, display::Stage::TOPMOST);
    if (!centre) return false;
    stage->dispatchTouch(display::TouchPhase::BEGAN, centre->x, centre->y);
    stage->dispatchTouch(display::TouchPhase::ENDED, centre->x, centre->y);
    return true;
  }
  display::DisplayObject* named(const std::string& objectName) { return stage->findNamed(objectName, display::Stage::TOPMOST); }

  // The pet stays at home for good: nothing is cleared out of the hero's way.
  void keepPetHome() { screen->getPetObject().nextAction = KEEP_HOME; }

  void frame() {
    clock.advanceFrame();
    if (player) player->play(*screen, *stage);
    stage->dispatchEnterFrame();
    collectSounds();
  }
  // The effects started since the last call (keys and taps of the test included).
  std::vector<unsigned> takeSounds() {
    collectSounds();
    return std::exchange(heard, {});
  }
  void frames(unsigned count) {
    for (unsigned i = 0; i < count; ++i) frame();
  }
  void key(display::Key which, bool down) {
    display::KeyEvent event{which, down};
    stage->dispatchKey(event);
  }

  CharObject& hero() { return screen->getCharObject(); }
  double feetY() { return hero().getFeetPoint().y; }

  GameData& gd = run_test::sharedGameData();
  platform::Clock& clock = platform::Platform::get().clock();
  std::shared_ptr<display::Stage> stage = std::make_shared<display::Stage>();
  std::shared_ptr<display::Container> root = std::make_shared<display::Container>();
  std::unique_ptr<ScreenPlay> screen;
  std::unique_ptr<AutoPlayer> player;

 private:
  static constexpr unsigned KEEP_HOME = 1u << 30;
  // Taken every frame, so the recording device always has free channels.
  void collectSounds() {
    const std::vector<unsigned> started = run_test::takeGameSounds();
    heard.insert(heard.end(), started.begin(), started.end());
  }
  std::vector<unsigned> heard;
  std::filesystem::path assetsWere;
  bool noticeWas = true;
  unsigned heroWas = GameData::CHAR_QUIB;
};

inline std::vector<ScrollBlockPtr> cells(std::initializer_list<std::array<unsigned, 3>> ids) {
  std::vector<ScrollBlockPtr> list;
  for (const auto& [ground, obstacle, items] : ids) list.push_back(std::make_shared<ScrollBlock>(ground, obstacle, items));
  return list;
}

inline std::vector<ScrollBlockPtr> plainGround(unsigned count, unsigned ground = ScrollBlock::OFFICE_GROUND) {
  std::vector<ScrollBlockPtr> list;
  for (unsigned i = 0; i < count; ++i) list.push_back(std::make_shared<ScrollBlock>(ground));
  return list;
}

}  // namespace play_test
