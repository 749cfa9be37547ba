#include <gtest/gtest.h>

#include <memory>

#include "GameMain/Main.h"
#include "Screens/PlayTestSupport.h"

// The run's pause in this process: what pauses it besides the keys, and when the screensaver may run.
namespace {

using play_test::PlayHarness;

// The entry object the run screen reads its pause flag from, without the rest of the start-up.
struct EntryObject {
  std::shared_ptr<Main> main = std::make_shared<Main>();
  Main* was = Main::instance;
  EntryObject() { Main::instance = main.get(); }
  ~EntryObject() { Main::instance = was; }
};

class RunPauseTest : public ::testing::Test {
 protected:
  EntryObject entry;
  PlayHarness play;
  ScreenPlay& screen = *play.screen;
};

TEST_F(RunPauseTest, AnUnpluggedControllerPausesARunBeingPlayedAndTheDisplayMaySleepMeanwhile) {
  play.frames(3);
  EXPECT_TRUE(screen.keepsDisplayAwake());
  screen.controllerLost();
  EXPECT_TRUE(screen.isPauseShown());
  EXPECT_TRUE(entry.main->pauseGame);
  EXPECT_FALSE(screen.keepsDisplayAwake());
  const double hp = play.hero().currentHP;
  play.frames(5);
  EXPECT_EQ(play.hero().currentHP, hp);
  // Any key goes on; the run keeps the display awake again.
  play.key(display::Key::PAD_OTHER, true);
  EXPECT_FALSE(screen.isPauseShown());
  EXPECT_FALSE(entry.main->pauseGame);
  EXPECT_TRUE(screen.keepsDisplayAwake());
}

TEST_F(RunPauseTest, ARepeatOfTheHeldPauseKeyDoesNotGoOn) {
  play.key(display::Key::ESCAPE, true);
  ASSERT_TRUE(screen.isPauseShown());
  display::KeyEvent repeat{display::Key::ESCAPE, true};
  repeat.repeat = true;
  play.stage->dispatchKey(repeat);
  EXPECT_TRUE(screen.isPauseShown());
  play.key(display::Key::ESCAPE, false);
  EXPECT_TRUE(screen.isPauseShown());
  play.key(display::Key::ESCAPE, true);
  EXPECT_FALSE(screen.isPauseShown());
}

TEST_F(RunPauseTest, AnEndedRunIsNeitherPausedByALostControllerNorKeptAwake) {
  play.hero().currentHP = 0;
  play.frame();
  ASSERT_TRUE(screen.isGameOverShown());
  screen.controllerLost();
  screen.focusLost();
  EXPECT_FALSE(screen.isPauseShown());
  EXPECT_FALSE(screen.keepsDisplayAwake());
}

TEST_F(RunPauseTest, TheTouchButtonsFadeForAControllerButNotForThePressThatEndsThePause) {
  display::DisplayObject* jumpButton = play.named("btnJump");
  ASSERT_NE(jumpButton, nullptr);
  play.key(display::Key::P, true);
  play.key(display::Key::SPACE, true);  // takes the pause away, steers nothing
  play.frames(20);
  EXPECT_EQ(jumpButton->alpha, 1.0f);
  play.key(display::Key::PAD_B, true);
  play.frames(20);
  EXPECT_LT(jumpButton->alpha, 1.0f);
}

}  // namespace
