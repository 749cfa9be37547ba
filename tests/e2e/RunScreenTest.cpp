#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/HubRunSupport.h"

// The run screen driven through the real binary by input scripts, read back from the trace.
namespace {

using hub_test::HubRun;
using hub_test::whole;

constexpr std::uint64_t SEED = 11;
constexpr double GROUND = 390;
constexpr int ACTION_RUNNING = 1;
constexpr int ACTION_JUMP = 2;
constexpr int ACTION_SLICE = 3;
constexpr int ANI_DOUBLE_JUMP = 3;
constexpr int ANI_SLICE = 4;
constexpr unsigned SOUND_JUMP = 0;
constexpr unsigned SOUND_SLIDE = 1;
constexpr unsigned SOUND_DEATH = 8;
constexpr unsigned SOUND_SCORRE = 7;
constexpr unsigned SOUND_BEST_SCORRE = 9;
constexpr unsigned SOUND_UI_CLICK = 15;
// Frames the game-over popup takes before it records the run.
constexpr unsigned RECORD_FRAME = 91;

// A run screen from start-up; unless told otherwise the start notice is off, so the run begins with
// the first frame.
class RunScreen : public HubRun {
 public:
  explicit RunScreen(bool notice = false) {
    extraArgs = {"--screen", "play_game", "--seed", std::to_string(SEED)};
    if (!notice) seed.push_back(whole("desktop_start", 0));
  }

  static bool hasSound(const nlohmann::json& line, unsigned id) {
    for (const auto& started : line["sounds"]) {
      if (started.get<unsigned>() == id) return true;
    }
    return false;
  }
  // The frame in which the run ended, or 0.
  unsigned gameOverFrame() const {
    for (const auto& line : trace) {
      if (!line["hero"]["alive"].get<bool>()) return line["frame"].get<unsigned>();
    }
    return 0;
  }
  const nlohmann::json& hero(unsigned frame) const { return at(frame)["hero"]; }
};

// Without input the seeded run ends in a hole after a few crashes: the frame it ends in.
unsigned seededGameOver() {
  static const unsigned frame = [] {
    RunScreen run;
    run.play("", 600);
    return run.gameOverFrame();
  }();
  return frame;
}

TEST(RunScreen, TheStartNoticeHoldsTheRunAndTheFirstRunFrameScrollsThirtyThenFifteen) {
  RunScreen run(true);
  run.play("5 tap @btnContinue\n", 10);
  for (unsigned frame = 1; frame < 5; ++frame) {
    EXPECT_EQ(run.at(frame)["popups"], nlohmann::json::array({"PopupDesktopStart"})) << frame;
    EXPECT_FALSE(run.at(frame)["music"]["playing"].get<bool>()) << frame;
    EXPECT_EQ(run.at(frame)["stage"]["window"].size(), 0u) << frame;
    EXPECT_EQ(run.hero(frame)["currentHP"].get<double>(), run.hero(1)["currentHP"].get<double>()) << frame;
  }
  EXPECT_TRUE(run.at(5)["popups"].empty());
  EXPECT_TRUE(run.at(5)["music"]["playing"].get<bool>());
  EXPECT_EQ(run.at(5)["music"]["currentMusicId"].get<int>(), 1);
  // Its elapsed time counts from start-up, five frames of it: the clamp holds it to 30 units.
  EXPECT_EQ(run.at(5)["stage"]["stageSpeed"].get<double>(), -30);
  for (unsigned frame = 6; frame <= 10; ++frame) EXPECT_EQ(run.at(frame)["stage"]["stageSpeed"].get<double>(), -15) << frame;
  // The start block opens with plain cells a hundred wide: the level has moved 30 + 5 x 15 in all.
  const auto& stage = run.at(10)["stage"];
  EXPECT_EQ(stage["window"][0]["x"].get<double>() - 100 * stage["currentScrollPos"].get<double>(), -30 - 5 * 15);
}

TEST(RunScreen, AQuibJumpRisesOneHundredTwentyEightPointEightAndLandsInTheEighteenthFrame) {
  RunScreen run;
  run.play("10 key-down up\n11 key-up up\n", 30);
  const auto& press = run.hero(10);
  EXPECT_EQ(press["currentAction"].get<int>(), ACTION_JUMP);
  EXPECT_DOUBLE_EQ(press["currentSpeedY"].get<double>(), -32.3);
  EXPECT_DOUBLE_EQ(press["feetY"].get<double>(), GROUND);  // gravity takes it up from the next frame
  EXPECT_TRUE(RunScreen::hasSound(run.at(10), SOUND_JUMP));
  double highest = GROUND;
  for (unsigned frame = 10; frame <= 27; ++frame) highest = std::min(highest, run.hero(frame)["feetY"].get<double>());
  EXPECT_NEAR(GROUND - highest, 128.8, 1e-3);
  // Frame 10 is the first after the press, 27 the eighteenth.
  EXPECT_FALSE(run.hero(26)["onGround"].get<bool>());
  EXPECT_EQ(run.hero(26)["currentAction"].get<int>(), ACTION_JUMP);
  EXPECT_TRUE(run.hero(27)["onGround"].get<bool>());
  EXPECT_EQ(run.hero(27)["currentAction"].get<int>(), ACTION_RUNNING);
  EXPECT_DOUBLE_EQ(run.hero(27)["feetY"].get<double>(), GROUND);
}

TEST(RunScreen, ARepeatedPressGivesTheDoubleJumpAndAThirdPressDoesNothing) {
  RunScreen run;
  // The key is never let go: the repeats count as presses.
  run.play("10 key-down up\n15 key-down up\n18 key-down space\n", 20);
  EXPECT_TRUE(run.hero(14)["doubleJumpAvalible"].get<bool>());
  EXPECT_FALSE(run.hero(15)["doubleJumpAvalible"].get<bool>());
  EXPECT_EQ(run.hero(15)["currentAni"].get<int>(), ANI_DOUBLE_JUMP);
  // The speed starts over from the jump power, and gravity acts in the same frame.
  EXPECT_NEAR(run.hero(15)["currentSpeedY"].get<double>(), -32.3 + 3.6, 1e-9);
  EXPECT_TRUE(RunScreen::hasSound(run.at(15), SOUND_JUMP));
  EXPECT_FALSE(RunScreen::hasSound(run.at(18), SOUND_JUMP));
  EXPECT_NEAR(run.hero(18)["currentSpeedY"].get<double>(), run.hero(17)["currentSpeedY"].get<double>() + 3.6, 1e-9);
  EXPECT_EQ(run.hero(18)["currentAction"].get<int>(), ACTION_JUMP);
}

TEST(RunScreen, TheHeroSlidesWhileTheControlIsHeldAndCannotJumpMeanwhile) {
  RunScreen run;
  run.play("10 key-down down\n14 key-down up\n20 key-up down\n21 key-down space\n", 22);
  EXPECT_TRUE(RunScreen::hasSound(run.at(10), SOUND_SLIDE));
  for (unsigned frame = 10; frame < 20; ++frame) {
    EXPECT_EQ(run.hero(frame)["currentAction"].get<int>(), ACTION_SLICE) << frame;
    EXPECT_EQ(run.hero(frame)["currentAni"].get<int>(), ANI_SLICE) << frame;
  }
  EXPECT_FALSE(RunScreen::hasSound(run.at(14), SOUND_JUMP));
  EXPECT_EQ(run.hero(20)["currentAction"].get<int>(), ACTION_RUNNING);
  EXPECT_EQ(run.hero(21)["currentAction"].get<int>(), ACTION_JUMP);
}

TEST(RunScreen, ASlideControlHeldInTheAirStartsTheSlideOnLanding) {
  RunScreen run;
  run.play("10 key-down up\n13 key-down control\n30 key-up control\n", 31);
  for (unsigned frame = 13; frame < 27; ++frame) EXPECT_EQ(run.hero(frame)["currentAction"].get<int>(), ACTION_JUMP) << frame;
  EXPECT_EQ(run.hero(27)["currentAction"].get<int>(), ACTION_SLICE);
  EXPECT_TRUE(RunScreen::hasSound(run.at(27), SOUND_SLIDE));
  EXPECT_EQ(run.hero(29)["currentAction"].get<int>(), ACTION_SLICE);
  EXPECT_EQ(run.hero(30)["currentAction"].get<int>(), ACTION_RUNNING);
}

TEST(RunScreen, HealthDrainsThreeTenthsEveryFrame) {
  RunScreen run;
  run.play("", 40);
  EXPECT_EQ(run.hero(1)["maxHP"].get<unsigned>(), 1100u);
  for (unsigned frame = 1; frame <= 40; ++frame) {
    EXPECT_NEAR(run.hero(frame)["currentHP"].get<double>(), 1100 - 0.3 * frame, 1e-9) << frame;
  }
}

// The run stands still from frame `from` up to the frame before `until`: hero, pet, level and health.
void expectFrozen(const RunScreen& run, unsigned from, unsigned until) {
  const auto& before = run.at(from - 1);
  for (unsigned frame = from; frame < until; ++frame) {
    const auto& line = run.at(frame);
    EXPECT_TRUE(line["paused"].get<bool>()) << frame;
    EXPECT_EQ(line["stage"]["window"], before["stage"]["window"]) << frame;
    EXPECT_EQ(line["hero"], before["hero"]) << frame;
    EXPECT_EQ(line["pet"], before["pet"]) << frame;
    EXPECT_FALSE(line["music"]["playing"].get<bool>()) << frame;
  }
}

// The frame of the press that went on: one frame of movement since the pause, and nothing else.
void expectGoesOnWithOneFrame(const RunScreen& run, unsigned pausedFrom, unsigned press) {
  const auto& before = run.at(pausedFrom - 1);
  const auto& line = run.at(press);
  EXPECT_FALSE(line["paused"].get<bool>());
  EXPECT_TRUE(line["music"]["playing"].get<bool>());
  EXPECT_EQ(line["stage"]["stageSpeed"].get<double>(), -15);
  EXPECT_EQ(line["stage"]["window"][0]["x"].get<double>(), before["stage"]["window"][0]["x"].get<double>() - 15);
  EXPECT_NEAR(line["hero"]["currentHP"].get<double>(), before["hero"]["currentHP"].get<double>() - 0.3, 1e-9);
  // The press that took the layer away did not jump or slide.
  EXPECT_EQ(line["hero"]["currentAction"].get<int>(), ACTION_RUNNING);
  EXPECT_FALSE(RunScreen::hasSound(line, SOUND_JUMP));
  EXPECT_FALSE(RunScreen::hasSound(line, SOUND_SLIDE));
  EXPECT_NE(line["pet"]["currentActionTime"], before["pet"]["currentActionTime"]);
}

TEST(RunScreen, LosingFocusPausesBehindTheLayerAndTheRunWaitsForAPressAfterFocusReturns) {
  RunScreen run;
  run.play("10 deactivate\n20 activate\n25 key-down space\n26 key-up space\n", 27);
  EXPECT_FALSE(run.at(9)["paused"].get<bool>());
  // Focus is back from frame 20, the run still paused and silent until the press in frame 25.
  expectFrozen(run, 10, 25);
  expectGoesOnWithOneFrame(run, 10, 25);
  EXPECT_FALSE(run.at(26)["paused"].get<bool>());
}

TEST(RunScreen, EscapePOrStartPauseTheRunAndAnyPressGoesOnWithoutActing) {
  struct Case {
    const char* pause;
    const char* goOn;
  } cases[] = {
      {"key-down escape", "key-down escape"},
      {"key-down p", "key-down up"},
      {"pad-down start", "pad-down a"},
      {"key-down escape", "pad-down b"},
      // A touch on the jump button, and a click anywhere: both only take the layer away.
      {"key-down p", "touch-begin 60 420 3"},
      {"pad-down start", "touch-begin 400 240"},
      // Keys the game has no use for count as a press too.
      {"key-down escape", "key-down down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pause) + " / " + c.goOn);
    RunScreen run;
    run.play(std::string("12 ") + c.pause + "\n22 " + c.goOn + "\n", 24);
    expectFrozen(run, 12, 22);
    expectGoesOnWithOneFrame(run, 12, 22);
    EXPECT_EQ(run.hero(23)["currentAction"].get<int>(), ACTION_RUNNING);
  }
}

TEST(RunScreen, ASlideReleasedWhileThePauseIsShownHasEndedWhenTheRunGoesOn) {
  RunScreen run;
  run.play("10 key-down down\n12 key-down escape\n15 key-up down\n20 key-down space\n", 22);
  EXPECT_EQ(run.hero(11)["currentAction"].get<int>(), ACTION_SLICE);
  EXPECT_TRUE(run.at(14)["paused"].get<bool>());
  EXPECT_EQ(run.hero(20)["currentAction"].get<int>(), ACTION_RUNNING);
  EXPECT_FALSE(run.at(20)["paused"].get<bool>());
}

TEST(RunScreen, TheStartNoticeAndTheGameOverPopupAreNotPausedByEscape) {
  const unsigned over = seededGameOver();
  ASSERT_GT(over, 0u);
  RunScreen notice(true);
  notice.play("3 key-down escape\n", 5);
  EXPECT_FALSE(notice.at(4)["paused"].get<bool>());
  EXPECT_EQ(notice.at(4)["popups"], nlohmann::json::array({"PopupDesktopStart"}));
  RunScreen ended;
  ended.play(std::to_string(over + 5) + " key-down escape\n", over + 7);
  EXPECT_FALSE(ended.at(over + 6)["paused"].get<bool>());
  EXPECT_EQ(ended.at(over + 6)["popups"], nlohmann::json::array({"Popup"}));
}

TEST(RunScreen, TwoFingersEachEndOnTheButtonTheyBeganOn) {
  RunScreen run(true);
  // The slide finger holds on while a second finger taps the jump button; a release of a finger that
  // never touched reaches nothing.
  run.play("5 tap @btnContinue\n30 touch-begin 740 430 1\n32 touch-begin 50 430 2\n33 touch-end 50 430 2\n"
           "35 touch-end 740 430 7\n40 touch-end 740 430 1\n",
           42);
  for (unsigned frame = 30; frame < 40; ++frame) EXPECT_EQ(run.hero(frame)["currentAction"].get<int>(), ACTION_SLICE) << frame;
  EXPECT_EQ(run.hero(40)["currentAction"].get<int>(), ACTION_RUNNING);
  EXPECT_EQ(run.hero(41)["currentAction"].get<int>(), ACTION_RUNNING);
}

TEST(RunScreen, AControllerJumpsDoubleJumpsAndSlidesWhileHeld) {
  struct Case {
    const char* jump;
    const char* slide;
  } cases[] = {{"a", "b"}, {"up", "down"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.jump) + "/" + c.slide);
    RunScreen run;
    const std::string j = c.jump, s = c.slide;
    run.play("10 pad-down " + j + "\n11 pad-up " + j + "\n15 pad-down " + j + "\n16 pad-up " + j + "\n" +
                 "40 pad-down " + s + "\n50 pad-up " + s + "\n",
             51);
    EXPECT_EQ(run.hero(10)["currentAction"].get<int>(), ACTION_JUMP);
    EXPECT_TRUE(RunScreen::hasSound(run.at(10), SOUND_JUMP));
    EXPECT_EQ(run.hero(15)["currentAni"].get<int>(), ANI_DOUBLE_JUMP);
    EXPECT_FALSE(run.hero(15)["doubleJumpAvalible"].get<bool>());
    ASSERT_EQ(run.hero(39)["currentAction"].get<int>(), ACTION_RUNNING);
    for (unsigned frame = 40; frame < 50; ++frame) EXPECT_EQ(run.hero(frame)["currentAction"].get<int>(), ACTION_SLICE) << frame;
    EXPECT_EQ(run.hero(50)["currentAction"].get<int>(), ACTION_RUNNING);
  }
}

TEST(RunScreen, TheControllerContinuesFromTheStartNoticeAndThenPlaysTheRun) {
  RunScreen run(true);
  // The first press shows the focus on "continue", the next presses it; then A jumps.
  run.play("3 pad-down a\n5 pad-down a\n10 pad-down a\n", 11);
  EXPECT_EQ(run.at(3)["focus"], "btnContinue");
  EXPECT_EQ(run.at(4)["popups"], nlohmann::json::array({"PopupDesktopStart"}));
  EXPECT_TRUE(run.at(5)["popups"].empty());
  EXPECT_FALSE(run.at(5).contains("focus"));
  EXPECT_EQ(run.hero(9)["currentAction"].get<int>(), ACTION_RUNNING);
  EXPECT_EQ(run.hero(10)["currentAction"].get<int>(), ACTION_JUMP);
}

TEST(RunScreen, TheControllerMovesTheFocusOverTheGameOverPopupAndAPlaysAgain) {
  const unsigned over = seededGameOver();
  ASSERT_GT(over, 0u);
  RunScreen run;
  // The popup has slid in by then; the first press shows the focus on "play again".
  const unsigned shown = over + 60;
  run.play(std::to_string(shown) + " pad-down right\n" + std::to_string(shown + 2) + " pad-down a\n", shown + 3);
  EXPECT_FALSE(run.at(shown - 1).contains("focus"));
  EXPECT_EQ(run.at(shown)["focus"], "btnPlay");
  EXPECT_TRUE(run.at(shown + 2)["popups"].empty());
  EXPECT_TRUE(run.at(shown + 2)["hero"]["alive"].get<bool>());
  EXPECT_FALSE(run.at(shown + 2).contains("focus"));
}

TEST(RunScreen, TheGameOverPopupSlidesInCountsUpAndRecordsTheRunOnItsNinetyFirstFrame) {
  const unsigned over = seededGameOver();
  ASSERT_GT(over, 0u);
  RunScreen run;
  run.play("", over + RECORD_FRAME);
  const auto& end = run.at(over);
  EXPECT_FALSE(end["hero"]["alive"].get<bool>());
  EXPECT_GT(end["hero"]["feetY"].get<double>(), 680);
  EXPECT_TRUE(RunScreen::hasSound(end, SOUND_DEATH));
  EXPECT_FALSE(end["music"]["playing"].get<bool>());
  EXPECT_EQ(end["popups"], nlohmann::json::array({"Popup"}));
  const unsigned points = end["currentPoints"].get<unsigned>();
  ASSERT_GE(points, 25u);
  EXPECT_EQ(run.at(over + 40)["popup"]["x"].get<double>(), 800);
  EXPECT_EQ(run.at(over + 41)["popup"]["x"].get<double>(), 750);
  EXPECT_EQ(run.at(over + 56)["popup"]["x"].get<double>(), 0);
  EXPECT_TRUE(RunScreen::hasSound(run.at(over + 60), SOUND_SCORRE));
  EXPECT_EQ(run.at(over + 62)["popup"]["label"], "0");
  EXPECT_EQ(run.at(over + 63)["popup"]["countScorre"].get<unsigned>(), points / 25);
  EXPECT_FALSE(RunScreen::hasSound(run.at(over + 90), SOUND_BEST_SCORRE));
  EXPECT_TRUE(RunScreen::hasSound(run.at(over + RECORD_FRAME), SOUND_BEST_SCORRE));
  EXPECT_EQ(run.at(over + RECORD_FRAME)["popup"]["label"], std::to_string(points));
  EXPECT_EQ(run.storedWhole("best_score_0_Score"), points);
  EXPECT_EQ(run.storedWhole("best_score_0_CharId"), 0);
}

TEST(RunScreen, ARunLeftBeforeTheNinetyFirstFrameIsNotRecorded) {
  const unsigned over = seededGameOver();
  ASSERT_GT(over, 0u);
  RunScreen run;
  run.play("", over + RECORD_FRAME - 1);
  EXPECT_EQ(run.storedWhole("best_score_0_Score"), std::nullopt);
}

TEST(RunScreen, RoboIsUnlockedByAWalletAboveOneHundredOnly) {
  const unsigned over = seededGameOver();
  ASSERT_GT(over, 0u);
  for (const auto& [wallet, locked] : {std::pair{100, true}, std::pair{101, false}}) {
    RunScreen run;
    run.seed.push_back(whole("quib_powa", wallet));
    run.play("", over + RECORD_FRAME);
    // This run picks up no currency: the wallet it ends with is the one it started with.
    ASSERT_EQ(run.last()["currentNP"].get<int>(), wallet);
    auto lock = run.stored("char_data_2_Lock");
    ASSERT_TRUE(lock.has_value()) << wallet;
    EXPECT_EQ(std::get<std::int64_t>(*lock), locked ? 1 : 0) << "wallet " << wallet;
  }
}

TEST(RunScreen, PlayAgainStartsAFreshRunAndKeepsTheWallet) {
  const unsigned over = seededGameOver();
  ASSERT_GT(over, 0u);
  RunScreen run;
  run.seed.push_back(whole("quib_powa", 7));
  const unsigned restart = over + 100;
  run.play(std::to_string(restart) + " tap @btnPlay\n", restart + 2);
  const auto& line = run.at(restart);
  EXPECT_TRUE(line["popups"].empty());
  EXPECT_TRUE(line["hero"]["alive"].get<bool>());
  EXPECT_EQ(line["hero"]["currentAction"].get<int>(), ACTION_RUNNING);
  EXPECT_EQ(line["currentPoints"].get<unsigned>(), 0u);
  EXPECT_EQ(line["currentNP"].get<unsigned>(), 7u);
  EXPECT_EQ(line["stage"]["currentStage"].get<unsigned>(), 1u);
  EXPECT_TRUE(line["music"]["playing"].get<bool>());
  EXPECT_NEAR(line["hero"]["currentHP"].get<double>(), 1100 - 0.3, 1e-9);
  EXPECT_EQ(run.at(restart + 1)["stage"]["stageSpeed"].get<double>(), -15);
}

TEST(RunScreen, BackLeavesForTheHub) {
  const unsigned over = seededGameOver();
  ASSERT_GT(over, 0u);
  RunScreen run;
  const unsigned back = over + RECORD_FRAME + 5;
  run.play(std::to_string(back) + " tap @btnBack\n", back + 1);
  EXPECT_EQ(run.at(back - 1)["screen"], "play_game");
  EXPECT_EQ(run.at(back)["screen"], "select_character");
  EXPECT_FALSE(run.at(back).contains("hero"));
}

TEST(RunScreen, TheNoticeBoxTickedBeforeContinuingIsSavedAtTheGameOver) {
  const unsigned over = seededGameOver();
  ASSERT_GT(over, 0u);
  struct Case {
    const char* taps;
    std::int64_t saved;
  };
  for (const Case& c : {Case{"1 tap @checkBox\n", 0}, Case{"1 tap @checkBox\n1 tap @checkBox\n", 1}}) {
    RunScreen run(true);
    // The notice holds the run back by one frame: the same run ends a frame later.
    run.play(std::string(c.taps) + "2 tap @btnContinue\n", over + 1 + RECORD_FRAME);
    EXPECT_TRUE(RunScreen::hasSound(run.at(1), SOUND_UI_CLICK));
    EXPECT_EQ(run.storedWhole("desktop_start"), c.saved) << c.taps;
  }
}

TEST(RunScreen, TheBuiltInPlayerLeavesTheNoticeToTheScriptAndThenPlaysWithTheKeys) {
  RunScreen run(true);
  run.extraArgs.push_back("--autoplay");
  run.play("60 tap @btnContinue\n", 1500);
  EXPECT_EQ(run.at(59)["popups"], nlohmann::json::array({"PopupDesktopStart"}));
  unsigned jumps = 0;
  for (const auto& line : run.trace) {
    ASSERT_FALSE(RunScreen::hasSound(line, 2)) << "crash in frame " << line["frame"];
    if (RunScreen::hasSound(line, SOUND_JUMP)) ++jumps;
  }
  EXPECT_GT(jumps, 5u);
  EXPECT_TRUE(run.last()["hero"]["alive"].get<bool>());
  EXPECT_GT(run.last()["currentPoints"].get<unsigned>(), 0u);
}

}  // namespace
