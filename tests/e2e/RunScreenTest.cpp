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

TEST(RunScreen, PauseFreezesTheRunAndTheFirstFrameAfterItScrollsOneFrameOnly) {
  RunScreen run;
  run.play("10 deactivate\n20 activate\n", 21);
  const auto& before = run.at(9);
  for (unsigned frame = 10; frame < 20; ++frame) {
    const auto& line = run.at(frame);
    EXPECT_EQ(line["stage"]["window"], before["stage"]["window"]) << frame;
    EXPECT_EQ(line["hero"], before["hero"]) << frame;
    EXPECT_EQ(line["pet"], before["pet"]) << frame;
    EXPECT_FALSE(line["music"]["playing"].get<bool>()) << frame;
  }
  EXPECT_TRUE(run.at(20)["music"]["playing"].get<bool>());
  EXPECT_EQ(run.at(20)["stage"]["stageSpeed"].get<double>(), -15);
  EXPECT_EQ(run.at(20)["stage"]["window"][0]["x"].get<double>(), before["stage"]["window"][0]["x"].get<double>() - 15);
  EXPECT_NEAR(run.hero(20)["currentHP"].get<double>(), before["hero"]["currentHP"].get<double>() - 0.3, 1e-9);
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
