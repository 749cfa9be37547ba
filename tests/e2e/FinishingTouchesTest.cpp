/*
 * Plays seeded runs and hub scripts, then reads the recorded trace frame by frame and compares the
 * drawn effects with the game state on the same or the previous frame. A run must be played before
 * its trace is read. Where the moment of an event is not fixed by a script, the tests first search
 * the trace for it and assert that it was found, then measure the effect relative to that frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/HubRunSupport.h"

// What the player sees beyond the rules, through the real binary and its trace: the crash flash, the
// faded touch buttons, the backdrop under the topmost popup, NEW BEST! and the disabled UPGRADE.
namespace {

using hub_test::HubRun;
using hub_test::whole;

constexpr std::uint64_t SEED = 11;
// Frames from the hero's death to the first frame whose popup shows newBest.
constexpr unsigned RECORD_FRAME = 91;
// The backdrop's alpha once its popup is fully in.
constexpr double DIM = 0.4;

class SeededRun : public HubRun {
 public:
  SeededRun() {
    // This replaces the whole argument list, so a test that assigns extraArgs again must repeat
    // the screen and the seed.
    extraArgs = {"--screen", "play_game", "--seed", std::to_string(SEED)};
    seed.push_back(whole("desktop_start", 0));
  }
  const nlohmann::json& effects(unsigned frame) const { return at(frame)["effects"]; }
  // Returns the frame number of the first line with a dead hero. Frames count from 1, so 0 can
  // mean that the hero survived the run.
  unsigned gameOverFrame() const {
    for (const auto& line : trace) {
      if (!line["hero"]["alive"].get<bool>()) return line["frame"].get<unsigned>();
    }
    return 0;
  }
};

TEST(FinishingTouches, ACrashFlashesTheHealthBarAndTheGameOverPopupComesInOverItsBackdropWithNewBest) {
  SeededRun run;
  run.play("", 600);
  const unsigned over = run.gameOverFrame();
  ASSERT_GT(over, 0u) << "the seeded run ends by itself";
  ASSERT_GT(run.at(over)["currentPoints"].get<unsigned>(), 0u);
  // The popup loop below reads up to 96 frames past the death, so the 600 frames played must reach
  // that far.
  ASSERT_LE(over + RECORD_FRAME + 10, 600u);

  unsigned crashes = 0, lastCrash = 0;
  // Starts at 2 because the crash check also reads the frame before.
  for (unsigned frame = 2; frame < over; ++frame) {
    const auto& hero = run.at(frame)["hero"];
    // The trace has no crash entry, so a crash is inferred: the invincible count stands at 29
    // outside power mode, and health fell by more than 100 within one frame.
    const bool crashed = hero["invicibleCount"].get<unsigned>() == 29 && hero["quibPowaCount"].get<int>() == 0 &&
                         run.at(frame)["hero"]["currentHP"].get<double>() < run.at(frame - 1)["hero"]["currentHP"].get<double>() - 100;
    const double flash = run.effects(frame)["crashFlashAlpha"].get<double>();
    if (crashed) {
      ++crashes;
      lastCrash = frame;
      // The flash starts at 7/8 on the crash frame and loses 1/8 a frame: 6/8 one frame later, 1/8
      // after six frames, and nothing from the seventh on.
      EXPECT_DOUBLE_EQ(flash, 7.0 / 8) << "frame " << frame;
    } else if (lastCrash == 0 || frame - lastCrash >= 7) {
      // Without the test for 0, the first frames of the run would count as lying just after a
      // crash at frame 0.
      EXPECT_EQ(flash, 0) << "frame " << frame << ": no crash in the last frames, no flash";
    } else {
      EXPECT_DOUBLE_EQ(flash, (7.0 - (frame - lastCrash)) / 8) << "frame " << frame;
    }
    EXPECT_FALSE(run.at(frame).contains("backdrop")) << "frame " << frame;
    EXPECT_FALSE(run.effects(frame)["auraVisible"].get<bool>()) << "a crash blink has no aura";
  }
  EXPECT_GT(crashes, 0u);

  // The backdrop lies under the game-over popup from the frame after it was added, and comes in as
  // the popup slides on to the canvas.
  for (unsigned frame = over + 1; frame <= over + RECORD_FRAME + 5; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const auto& line = run.at(frame);
    ASSERT_TRUE(line.contains("backdrop"));
    EXPECT_EQ(line["backdrop"]["under"], "Popup");
    // The backdrop follows the popup's position one frame late. With no popup on the previous
    // frame, 800 stands for fully off the canvas and gives alpha 0; x = 400 gives 0.4 * 0.5 = 0.2.
    const double before = run.at(frame - 1).contains("popup") ? run.at(frame - 1)["popup"]["x"].get<double>() : 800;
    EXPECT_NEAR(line["backdrop"]["alpha"].get<double>(), DIM * std::clamp((800 - before) / 800, 0.0, 1.0), 1e-6);
    // Only the record step brings NEW BEST!, beside the best from before the run.
    EXPECT_EQ(line["popup"]["newBest"].get<bool>(), frame >= over + RECORD_FRAME);
  }
  EXPECT_NEAR(run.last()["backdrop"]["alpha"].get<double>(), DIM, 1e-6);
}

TEST(FinishingTouches, PowerModeGlowsOnShownAndHiddenFramesAndTheGlowFadesOverTheInvincibleFramesAfter) {
  // The built-in player collects its eighth QuibPowa of this seeded run about two minutes in.
  SeededRun run;
  // Replaces the arguments set by the constructor, as this test needs another seed and the
  // built-in player.
  run.extraArgs = {"--screen", "play_game", "--seed", "7", "--autoplay"};
  run.play("", 3800);
  unsigned start = 0;
  for (const auto& line : run.trace) {
    if (line["hero"]["quibPowaCount"].get<int>() > 0) {
      start = line["frame"].get<unsigned>();
      break;
    }
  }
  ASSERT_GT(start, 0u) << "no power mode in this run";
  // Power mode must include frames with the hero drawn and frames without, otherwise the glow
  // would not have been tested on both.
  bool shown = false, hidden = false;
  // Declared outside the loop because the fade below goes on from the frame where power mode ends.
  unsigned frame = start;
  // The size is tested first, so the trace is not read past its last frame.
  for (; frame <= run.trace.size() && run.at(frame)["hero"]["quibPowaCount"].get<int>() > 0; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_TRUE(run.effects(frame)["auraVisible"].get<bool>());
    EXPECT_EQ(run.effects(frame)["auraAlpha"].get<double>(), 1);
    (run.at(frame)["hero"]["visible"].get<bool>() ? shown : hidden) = true;
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(hidden);
  ASSERT_LE(frame, run.trace.size()) << "power mode ran past the end of the run";
  // The first frame after power mode is already one step into the fade, hence the + 1. A count of
  // 29 gives a span of 30, so alpha runs from 29/30 down to 1/30.
  const unsigned span = run.at(frame)["hero"]["invicibleCount"].get<unsigned>() + 1;
  for (; frame <= run.trace.size(); ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const unsigned left = run.at(frame)["hero"]["invicibleCount"].get<unsigned>();
    EXPECT_EQ(run.effects(frame)["auraVisible"].get<bool>(), left > 0);
    EXPECT_NEAR(run.effects(frame)["auraAlpha"].get<double>(), static_cast<double>(left) / span, 1e-6);
    // Leaves frame on the first one with no invincibility left, so frame - 1 below is the last
    // glowing one.
    if (left == 0) break;
  }
  EXPECT_LE(frame, run.trace.size()) << "the invincible frames ran past the end of the run";
  EXPECT_NEAR(run.at(frame - 1)["effects"]["auraAlpha"].get<double>(), 1.0 / span, 1e-6);
}

TEST(FinishingTouches, TheTouchButtonsFadeAfterTheFirstKeyAndComeBackOnATouch) {
  SeededRun run;
  // The jump button fills the lower left corner: (0, 360), 120 x 120.
  run.play("20 key-down up\n21 key-up up\n50 touch-begin 60 420\n50 touch-end 60 420\n", 60);
  for (unsigned frame = 1; frame < 20; ++frame) EXPECT_EQ(run.effects(frame)["buttonsAlpha"].get<double>(), 1) << frame;
  double previous = 1;
  for (unsigned frame = 20; frame < 50; ++frame) {
    const double alpha = run.effects(frame)["buttonsAlpha"].get<double>();
    // The alpha may hold or fall but not rise. As previous starts at 1, frame 20 itself may still
    // be fully opaque.
    EXPECT_LE(alpha, previous) << frame;
    EXPECT_GE(alpha, 0.35 - 1e-6) << frame;
    previous = alpha;
  }
  // Twenty frames after the key the fade has reached its floor of 0.35.
  EXPECT_NEAR(run.effects(40)["buttonsAlpha"].get<double>(), 0.35, 1e-6);
  // The return is immediate: full alpha on the very frame of the touch, with no fade in.
  EXPECT_EQ(run.effects(50)["buttonsAlpha"].get<double>(), 1);
  EXPECT_EQ(run.at(50)["hero"]["currentAction"].get<int>(), 2) << "the touch still jumps";
  // The touch ended at frame 50, yet the buttons do not fade again.
  EXPECT_EQ(run.effects(60)["buttonsAlpha"].get<double>(), 1);
}

TEST(FinishingTouches, OnTheHubOneBackdropLiesUnderTheTopmostPopupAndUpgradeShowsItCannotAct) {
  // A plain HubRun, since this test starts on the hub and not on the play screen.
  HubRun hub;
  // An empty wallet: Quib's first level costs 10.
  hub.play("5 tap @btnChar\n20 tap @upgradeBar\n30 tap @btnUpgrade\n", 34);
  EXPECT_FALSE(hub.at(4).contains("backdrop"));
  EXPECT_FALSE(hub.at(19).contains("btnUpgradeEnabled")) << "only while an upgrade popup is open";
  EXPECT_EQ(hub.at(19)["backdrop"]["under"], "PopupSelectChar");
  EXPECT_NEAR(hub.at(19)["backdrop"]["alpha"].get<double>(), DIM, 1e-6);
  // The picker grows and fades in; its backdrop never outshines it.
  for (unsigned frame = 5; frame <= 12; ++frame) {
    // The limit follows the picker's own alpha: at 0.5 the backdrop may reach 0.2 at most.
    EXPECT_LE(hub.at(frame)["backdrop"]["alpha"].get<double>(),
              DIM * hub.at(frame)["select"]["charPopup"]["alpha"].get<double>() + 1e-6)
        << frame;
  }
  for (unsigned frame = 20; frame <= 34; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // Popups are listed in opening order with the topmost last. The backdrop moves to the new one
    // on the frame of the tap and leaves the picker without one.
    EXPECT_EQ(hub.at(frame)["popups"], nlohmann::json::array({"PopupSelectChar", "PopupUpgrade"}));
    EXPECT_EQ(hub.at(frame)["backdrop"]["under"], "PopupUpgrade");
    EXPECT_FALSE(hub.at(frame)["btnUpgradeEnabled"].get<bool>());
    EXPECT_EQ(hub.at(frame)["select"]["charPopup"]["upgradePopup"]["myNPLabel"], "0");
  }
  // The inert button plays nothing.
  EXPECT_TRUE(hub.at(30)["sounds"].empty());
  // Four frames after the tap the level is still 0, so the tap bought nothing.
  EXPECT_EQ(hub.at(34)["select"]["charPopup"]["upgradePopup"]["upgradeBar"], 0);
}

}  // namespace
