/*
 * Plays scripted taps, controller presses and focus changes on the hub in the real binary, then
 * checks the trace frame by frame. A script line starts with the frame it acts on, and its effect
 * is looked up in the trace with the same number, so the numbers in script and checks must be
 * changed together. HubRun writes the seed to the store before launch, and play must have finished
 * before the trace is read. Tests about saving also reopen the store afterwards, since what the
 * screen shows and what was saved can differ.
 */
#include <gtest/gtest.h>

#include "e2e/HubRunSupport.h"
#include "helpers/LoopbackServers.h"

using hub_test::HubRun;
using hub_test::whole;
using nlohmann::json;

namespace {

// These are the numbers found in a frame's sounds array.
constexpr unsigned SOUND_UI_CLICK = 15;
constexpr unsigned SOUND_QUIB_POWER_COMPLETE = 16;

// The array covers a single frame, so this tells whether the sound was started on exactly that
// frame; an empty array gives false.
bool played(const json& frame, unsigned sound) {
  for (const auto& id : frame["sounds"]) {
    if (id.get<unsigned>() == sound) return true;
  }
  return false;
}

// The order is bottom to top, so comparing whole lists also checks which popup lies over which.
std::vector<std::string> popups(const json& frame) { return frame["popups"].get<std::vector<std::string>>(); }

using Popups = std::vector<std::string>;

}  // namespace

// The store is unseeded, so there is no best score to show or send. The loopback server is there
// to prove that no ranking request goes out.
TEST(HubScreen, FirstStartShowsAnEmptyPanelAndTheRankingToggleOnlyChangesFaces) {
  testing_support::CannedHttpServer board(hub_test::formReply("success=true"));
  HubRun run;
  run.paced = true;  // a request, were one made, would have time to arrive
  run.extraArgs = {"--ranking-url", board.baseUrl()};
  run.play("5 tap @btnRanking\n12 tap @btnRanking\n", 40);

  // Frame 4 is the last one before the first tap and serves as the starting state: 0 marks the
  // chosen button of the pair, 1 the other.
  const json& before = run.at(4)["select"];
  EXPECT_EQ(before["btnBestScore"], 0);
  EXPECT_EQ(before["btnRanking"], 1);
  EXPECT_TRUE(before["bestScore"].empty());
  // Frame 12 is the second tap on the same button: the faces stay as frame 5 left them, so the tap
  // does not switch back.
  for (unsigned frame : {5u, 12u, 40u}) {
    const json& hub = run.at(frame)["select"];
    EXPECT_EQ(hub["btnRanking"], 0) << frame;
    EXPECT_EQ(hub["btnBestScore"], 1) << frame;
    EXPECT_TRUE(hub["bestScore"].empty() && hub["ranking"].empty()) << frame;
    EXPECT_TRUE(popups(run.at(frame)).empty()) << frame;
  }
  EXPECT_FALSE(played(run.at(5), SOUND_UI_CLICK));
  EXPECT_EQ(board.requestsSeen(), 0);
}

TEST(HubScreen, BestScoreRowsOverlapByTheirLipAndTogglingNeverDoublesThem) {
  HubRun run;
  run.seed = hub_test::bestScore(9000, 1);
  run.seed.push_back(whole("best_score_1_Score", 120));
  run.seed.push_back(whole("best_score_1_CharId", 3));
  run.play("5 tap @btnBestScore\n6 tap @btnBestScore\n7 tap @btnRanking\n8 tap @btnBestScore\n", 10);

  // The last frame comes after all four taps. Rows added again by a repeated tap would make the
  // size larger than the two seeded scores.
  const json& rows = run.last()["select"]["bestScore"];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["y"], 140);
  EXPECT_EQ(rows[1]["y"], 200);  // 140 + (66 - 6)
  // Name and face both follow the seeded CharId: 1 gives Velma with face 1, 3 gives Gimli with
  // face 3.
  EXPECT_EQ(rows[0]["name"], "Velma");
  EXPECT_EQ(rows[0]["score"], "9000");
  EXPECT_EQ(rows[0]["face"], 1);
  EXPECT_EQ(rows[1]["name"], "Gimli");
  EXPECT_EQ(rows[1]["face"], 3);
}

// The same purchase is played twice, with and without closing the picker, so that the close is the
// sole difference when the store is read.
TEST(HubScreen, AnUpgradeSpendsTheWalletAndReachesTheStoreOnlyWhenThePickerCloses) {
  const std::string upgradeOnce =
      "5 tap @btnChar\n"
      "15 tap @upgradeBar#0\n"
      "18 tap @btnUpgrade\n"
      "20 tap @btnUpgrade\n"  // 15 left, the next level costs 17: nothing happens
      "24 tap @btnBack\n";
  // With 25 in the wallet and a first level costing 10, a saved purchase leaves 15 and level 1.
  // Unsaved, the store keeps the seeded 25 and has no level entry at all, hence nullopt rather
  // than 0.
  struct Case {
    bool closePicker;
    std::int64_t storedWallet;
    std::optional<std::int64_t> storedLevel;
  } cases[] = {{true, 15, 1}, {false, 25, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closePicker ? "picker closed" : "picker left open");
    HubRun run;
    run.seed = {whole("quib_powa", 25)};
    run.play(upgradeOnce + (c.closePicker ? "28 tap @btnClose\n" : ""), 45);

    const json& opened = run.at(15);
    EXPECT_EQ(popups(opened), (Popups{"PopupSelectChar", "PopupUpgrade"}));
    EXPECT_EQ(opened["select"]["charPopup"]["upgradePopup"],
              (json{{"upgradeBar", 0}, {"myNPLabel", "25"}, {"nextLevelNPLabel", "10"}}));
    const json& bought = run.at(18);
    EXPECT_EQ(bought["currentNP"], 15);
    EXPECT_EQ(bought["select"]["charPopup"]["upgradePopup"],
              (json{{"upgradeBar", 1}, {"myNPLabel", "15"}, {"nextLevelNPLabel", "17"}}));
    EXPECT_TRUE(played(bought, SOUND_QUIB_POWER_COMPLETE));
    // The refused second tap must leave no sign: the wallet stays at 15 and the purchase sound is
    // absent.
    EXPECT_EQ(run.at(20)["currentNP"], 15);
    EXPECT_FALSE(played(run.at(20), SOUND_QUIB_POWER_COMPLETE));
    const json& back = run.at(24);
    EXPECT_EQ(popups(back), Popups{"PopupSelectChar"});
    // The card beneath already shows the new level while the hub's label still shows the old
    // amount, so the two are refreshed at different moments.
    EXPECT_EQ(back["select"]["charPopup"]["cards"][0]["upgradeBar"], 1);
    EXPECT_EQ(back["select"]["NPLabel"], "25");  // the hub shows the wallet anew when the picker closes

    EXPECT_EQ(run.last()["select"]["NPLabel"], c.closePicker ? "15" : "25");
    EXPECT_EQ(run.storedWhole("quib_powa"), c.storedWallet);
    EXPECT_EQ(run.storedWhole("char_data_0_Level"), c.storedLevel);
  }
}

// Taps are aimed at covered buttons on two levels, the hub under the picker and the picker under
// the message, and both must be ignored.
TEST(HubScreen, ALockedHeroExplainsItsUnlockAndNothingBeneathAPopupReacts) {
  HubRun run;
  run.play(
      "5 tap @btnChar\n"
      "12 tap @btnRanking\n"  // beneath the picker, where only a card's picture lies
      "15 tap @btnUnlock#0\n"
      "17 tap @btnSelect#0\n"  // beneath the message
      "19 tap @btnOk\n"
      "22 tap @btnUnlock#1\n",
      25);

  EXPECT_EQ(run.at(12)["select"]["btnRanking"], 1);
  EXPECT_EQ(popups(run.at(12)), Popups{"PopupSelectChar"});
  // Cards 2 and 3 are the locked ones, yet their unlock buttons are tapped as #0 and #1: the
  // number after # is not the card's index.
  const json& cards = run.at(12)["select"]["charPopup"]["cards"];
  EXPECT_EQ(cards[2]["locked"], true);
  EXPECT_EQ(cards[3]["locked"], true);
  EXPECT_EQ(cards[0]["locked"], false);

  EXPECT_EQ(run.at(15)["message"], "You need to have 100 QuibPowa to unlock");
  EXPECT_EQ(popups(run.at(15)), (Popups{"PopupSelectChar", "PopupMessage"}));
  EXPECT_TRUE(run.at(15)["sounds"].empty());
  EXPECT_EQ(run.at(17)["message"], "You need to have 100 QuibPowa to unlock");
  // An open picker rests at 7. A close restarts the count, so 7 on the very frame of the tap shows
  // that the tap did not get through.
  EXPECT_EQ(run.at(17)["select"]["charPopup"]["timeCount"], 7) << "the picker began to close";
  EXPECT_FALSE(run.at(19).contains("message"));
  EXPECT_EQ(popups(run.at(19)), Popups{"PopupSelectChar"});
  EXPECT_EQ(run.at(22)["message"], "You need to set 20.000 score points to unlock");
}

TEST(HubScreen, ChoosingVelmaShowsFaceThreeAndASecondCloseRestartsTheFade) {
  HubRun run;
  run.play(
      "5 tap @btnChar\n"
      "15 tap @btnSelect#1\n"
      "18 tap @btnSelect#1\n",  // during the fade: it starts again
      35);

  EXPECT_TRUE(played(run.at(15), SOUND_UI_CLICK));
  // The choice was made on frame 15, but the hub keeps the old face until the picker has gone.
  EXPECT_EQ(run.at(17)["select"]["btnChar"], 0);
  // Without the second close the picker would be gone on frame 25.
  EXPECT_EQ(popups(run.at(27)), Popups{"PopupSelectChar"});
  // A fade takes ten frames from its tap. Restarted on frame 18, it stands at 10 on frame 27, and
  // the picker is gone on frame 28 instead of 25.
  EXPECT_EQ(run.at(27)["select"]["charPopup"]["timeCount"], 10);
  EXPECT_EQ(run.at(27)["select"]["btnChar"], 0);
  EXPECT_TRUE(popups(run.at(28)).empty());
  EXPECT_EQ(run.at(28)["select"]["btnChar"], 3);
  EXPECT_EQ(run.last()["select"]["btnChar"], 3);
}

TEST(HubScreen, PreviewsStepEveryNinthFrameOnlyWhileInTheScene) {
  HubRun run;
  // Closed on frame 23, the picker fades until frame 33 and is out of the scene until frame 50: the
  // count of the step that follows frame 31 goes on from where it stopped.
  run.play("5 tap @btnChar\n23 tap @btnClose\n50 tap @btnChar\n", 70);
  // Gives null while the picker is out of the scene, so that a missing preview can be told from an
  // unchanged one.
  auto velma = [&run](unsigned frame) -> json {
    const json& hub = run.at(frame)["select"];
    return hub.contains("charPopup") ? hub["charPopup"]["cards"][1]["preview"] : json();
  };
  std::vector<unsigned> steps;
  for (unsigned frame = 6; frame <= 70; ++frame) {
    // Both frames must have a preview; otherwise the picker's return on frame 50 could be mistaken
    // for a step.
    if (!velma(frame).is_null() && !velma(frame - 1).is_null() && velma(frame) != velma(frame - 1)) steps.push_back(frame);
  }
  // The first step falls on the ninth frame of the picker, 5 to 13. After frame 31 one frame, 32,
  // is counted before the picker leaves, and frames 50 to 57 supply the other eight. A count that
  // restarted on reopening would step on frame 58.
  EXPECT_EQ(steps, (std::vector<unsigned>{13, 22, 31, 57, 66}));
  // The preview alternates between 12 and 13: it turns 13 on frame 13, 12 on frame 22, 13 on frame
  // 31 and 12 again on frame 57.
  EXPECT_EQ(velma(12), 12);
  EXPECT_EQ(velma(13), 13);
  EXPECT_TRUE(velma(40).is_null());
  EXPECT_EQ(velma(31), 13);
  EXPECT_EQ(velma(56), 13);  // the face it was left with
  EXPECT_EQ(velma(57), 12);
  for (unsigned frame : {13u, 70u}) {
    const json& cards = run.at(frame)["select"]["charPopup"]["cards"];
    EXPECT_EQ(cards[2]["preview"], 6);  // locked faces never move
    EXPECT_EQ(cards[3]["preview"], 3);
  }
}

TEST(HubScreen, SettingsAreSavedWhenThePopupClosesAndMusicFollowsAtOnce) {
  // Each switch is tapped an odd number of times, so all four end up off whatever happens in
  // between.
  const std::string toggles =
      "5 tap @btnConfig\n"
      "15 tap @btnMusic\n"    // off
      "17 tap @btnMusic\n"    // on: the title music starts anew
      "19 tap @btnMusic\n"    // off
      "21 tap @btnSounds\n"   // off: its click is still heard
      "23 tap @btnSounds\n"   // on: one click
      "25 tap @btnSounds\n"   // off
      "27 tap @btnBg\n"
      "29 tap @btnEffects\n";
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "left open");
    HubRun run;
    run.play(toggles + (close ? "31 tap @btnClose\n" : ""), 45);

    EXPECT_TRUE(run.at(14)["music"]["playing"]);
    EXPECT_FALSE(run.at(15)["music"]["playing"]);
    EXPECT_TRUE(run.at(17)["music"]["playing"]);
    EXPECT_EQ(run.at(17)["music"]["currentMusicId"], 0);
    EXPECT_FALSE(run.at(19)["music"]["playing"]);
    // The whole array is compared, so a doubled click fails too. Frame 25 switches the sounds off
    // and still clicks, as frame 21 does.
    for (unsigned frame : {21u, 23u, 25u}) EXPECT_EQ(run.at(frame)["sounds"], json::array({SOUND_UI_CLICK})) << frame;
    // The sounds are off by now, so these two switches change silently.
    for (unsigned frame : {27u, 29u}) EXPECT_TRUE(run.at(frame)["sounds"].empty()) << frame;
    EXPECT_EQ(run.at(29)["select"]["configPopup"],
              (json{{"timeCount", 7}, {"alpha", 1}, {"btnSounds", 0}, {"btnMusic", 0}, {"btnBg", 0}, {"btnEffects", 0}}));

    // Nothing was seeded, so an absent key means no save took place, while 0 means the close wrote
    // the switch as off.
    for (const char* key : {"soundON", "musicON", "backON", "effectsON"}) {
      EXPECT_EQ(run.storedWhole(key), close ? std::optional<std::int64_t>(0) : std::nullopt) << key;
    }
    EXPECT_EQ(popups(run.last()), close ? Popups{} : Popups{"PopupConfig"});
  }
}

// Both ways of closing must give the same result, so one script is run with each of them.
TEST(HubScreen, TheControllerFocusMovesOverTheHubAOpensTheHeroPickerAndBOrEscapeClosesIt) {
  for (const char* close : {"pad-down b", "key-down escape"}) {
    SCOPED_TRACE(close);
    HubRun run;
    // The first press shows the focus on the run button; up reaches the pet above it, left the hero.
    run.play(std::string("5 pad-down down\n7 pad-down up\n8 pad-up up\n9 pad-down left\n11 pad-down a\n12 pad-up a\n") +
                 "30 " + close + "\n50 pad-down right\n",
             51);
    // Without a controller press there is no focus in the trace.
    EXPECT_FALSE(run.at(4).contains("focus"));
    EXPECT_EQ(run.at(5)["focus"], "btnRun");
    EXPECT_EQ(run.at(7)["focus"], "btnPet");
    EXPECT_EQ(run.at(9)["focus"], "btnChar");
    // A presses the hero button as a tap would: the hero picker opens with its click, and the focus
    // moves into it.
    EXPECT_EQ(popups(run.at(11)), Popups{"PopupSelectChar"});
    EXPECT_TRUE(run.at(11)["select"].contains("charPopup"));
    EXPECT_TRUE(played(run.at(11), SOUND_UI_CLICK));
    // The picker's own first focus is left open here; it matters that the covered hero button has
    // lost it.
    EXPECT_NE(run.at(12)["focus"], "btnChar");
    EXPECT_EQ(popups(run.at(29)), Popups{"PopupSelectChar"});
    // B (or Escape) presses its close button; once it has faded out the focus is back on the hero.
    EXPECT_TRUE(popups(run.at(49)).empty());
    EXPECT_EQ(run.at(49)["focus"], "btnChar");
    // One more press shows that the restored focus can still be moved: right from the hero leads
    // back to the pet.
    EXPECT_EQ(run.at(50)["focus"], "btnPet");
  }
}

// Losing the window's focus silences the hub's music, and the run started afterwards must not
// begin paused because of it.
TEST(HubScreen, AFocusLossOnTheHubDoesNotCarryIntoTheNextRun) {
  HubRun run;
  run.seed.push_back(whole("desktop_start", 0));
  run.play("10 deactivate\n12 activate\n15 tap @btnRun\n", 20);
  EXPECT_FALSE(run.at(11)["music"]["playing"].get<bool>());
  EXPECT_TRUE(run.at(12)["music"]["playing"].get<bool>());
  // Asserted because the hero's values below are read from the run's screen.
  ASSERT_EQ(run.at(15)["screen"], "play_game");
  for (unsigned frame = 16; frame <= 20; ++frame) {
    EXPECT_FALSE(run.at(frame)["paused"].get<bool>()) << frame;
    // The health has to fall on each frame, which proves that the run is really advancing and not
    // just reporting that it is unpaused. Frame 16 is compared with frame 15, the first of the
    // run.
    EXPECT_LT(run.at(frame)["hero"]["currentHP"].get<double>(), run.at(frame - 1)["hero"]["currentHP"].get<double>()) << frame;
  }
  EXPECT_TRUE(run.at(20)["music"]["playing"].get<bool>());
}

TEST(HubScreen, BClosesTheTopmostPopupFirstThenTheOneBeneath) {
  HubRun run;
  // The seeded score matters: with an empty store the same toggle opens no popup, and there would
  // be nothing to stack.
  run.seed = hub_test::bestScore(15230, 1);
  // The sign-in opens from the ranking toggle; sending it empty brings a message over it.
  run.play("5 tap @btnRanking\n8 tap @btnSend\n10 pad-down b\n12 pad-down b\n14 key-down escape\n", 16);
  // Frame 9 is the last before the first B. Each press then takes one popup off the end of the
  // list, the message before the sign-in.
  EXPECT_EQ(popups(run.at(9)), (Popups{"PopupSendRanking", "PopupMessage"}));
  EXPECT_EQ(popups(run.at(10)), Popups{"PopupSendRanking"});
  EXPECT_TRUE(popups(run.at(12)).empty());
  // With nothing left open, B and Escape do nothing on the hub.
  EXPECT_TRUE(popups(run.at(15)).empty());
  // Closing the sign-in leaves the ranking side chosen, and the extra Escape does not leave the
  // hub.
  EXPECT_EQ(run.at(15)["screen"], "select_character");
  EXPECT_EQ(run.at(15)["select"]["btnRanking"], 0);
}

TEST(HubScreen, BClosesTheSettings) {
  HubRun run;
  run.play("5 tap @btnConfig\n15 pad-down b\n", 30);
  EXPECT_EQ(popups(run.at(14)), Popups{"PopupConfig"});
  // The press on frame 15 starts a fade, so the check waits until the last frame instead of
  // looking right after it.
  EXPECT_TRUE(popups(run.at(30)).empty());
}
