/*
 * Opens the upgrade popup on a stage with a chosen hero level and wallet, then checks that
 * canUpgrade(), the button's enabled flag and its texture agree. The fixture works on the shared
 * GameData, so SetUp() saves the wallet and the hero's level and TearDown() puts them back. The
 * parameterised test reads the state right after opening and, for a disabled button, sends a touch
 * to show that nothing changes. The last test spends the wallet with a tap and reads the button
 * again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GameData/GameData.h"
#include "Manager/AssetsManager.h"
#include "Objects/RunTestSupport.h"
#include "Screens/PopupUpgrade.h"
#include "platform/display/Stage.h"

// The upgrade popup's UPGRADE button: its face says whether it can act, and a face that says it cannot
// is a button that does nothing at all.
namespace {

using A = AssetsManager;

display::TexturePtr upgradeFace(unsigned entry) { return (*A::getInstance().getTextureVector(A::UPGRADE_POPUP_VET))[entry]; }

// The rows test the price from both sides (9 is short of 10, 10 is enough). Level 4 with 100000 in
// the wallet shows that the level alone can disable the button.
struct Wallet {
  const char* name;
  unsigned level;
  unsigned wallet;
  bool enabled;
};

class PopupUpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_test::ensureRunAssets();
    // Clears sounds left from before, so that the empty() check in the face test sees only what
    // that test caused.
    run_test::takeGameSounds();
    walletWas = gd.currentNP;
    levelWas = gd.charsData[GameData::CHAR_QUIB].getLevel();
  }
  void TearDown() override {
    gd.currentNP = walletWas;
    gd.charsData[GameData::CHAR_QUIB].restaureLevel(levelWas);
  }
  std::shared_ptr<PopupUpgrade> open(unsigned level, unsigned wallet) {
    gd.charsData[GameData::CHAR_QUIB].restaureLevel(level);
    gd.currentNP = wallet;
    auto popup = std::make_shared<PopupUpgrade>(true, GameData::CHAR_QUIB, [](unsigned) {});
    stage->addScene(popup);
    return popup;
  }
  // The popup must be open. The button is looked up by name on each call, so no reference is kept
  // across a tap.
  display::Button& button() { return *dynamic_cast<display::Button*>(stage->findNamed("btnUpgrade", display::Stage::TOPMOST)); }
  bool tapUpgrade() {
    auto centre = stage->findNamedCentre("btnUpgrade", display::Stage::TOPMOST);
    if (!centre) return false;
    stage->dispatchTouch(display::TouchPhase::BEGAN, centre->x, centre->y);
    stage->dispatchTouch(display::TouchPhase::ENDED, centre->x, centre->y);
    return true;
  }

  GameData& gd = run_test::sharedGameData();
  std::shared_ptr<display::Stage> stage = std::make_shared<display::Stage>();
  unsigned walletWas = 0;
  unsigned levelWas = 0;
};

class PopupUpgradeFaceTest : public PopupUpgradeTest, public ::testing::WithParamInterface<Wallet> {};

TEST_P(PopupUpgradeFaceTest, TheButtonShowsTheDisabledFaceExactlyWhenItCannotActAndThenDoesNothing) {
  const Wallet& c = GetParam();
  auto popup = open(c.level, c.wallet);
  ASSERT_NE(stage->findNamed("btnUpgrade", display::Stage::TOPMOST), nullptr);
  EXPECT_EQ(popup->canUpgrade(), c.enabled);
  EXPECT_EQ(button().enabled, c.enabled);
  EXPECT_EQ(button().texture(), upgradeFace(c.enabled ? PopupUpgrade::UPGRADE_FACE : PopupUpgrade::UPGRADE_DISABLED_FACE));
  // Tapping an enabled button would spend the wallet; the last test covers that.
  if (c.enabled) return;
  // Inert and silent: no pressed face, no sound, nothing spent, no level gained.
  auto centre = stage->findNamedCentre("btnUpgrade", display::Stage::TOPMOST);
  // Sent as two phases instead of through tapUpgrade(), because a pressed state can be read only
  // between them.
  stage->dispatchTouch(display::TouchPhase::BEGAN, centre->x, centre->y);
  EXPECT_FALSE(button().isPressed());
  stage->dispatchTouch(display::TouchPhase::ENDED, centre->x, centre->y);
  EXPECT_TRUE(run_test::takeGameSounds().empty());
  EXPECT_EQ(gd.currentNP, c.wallet);
  EXPECT_EQ(gd.charsData[GameData::CHAR_QUIB].getLevel(), c.level);
}

// A level-0 hero costs 10 (the progression's table).
const Wallet WALLETS[] = {
    {"walletOneShort", 0, 9, false},
    {"walletExactlyThePrice", 0, 10, true},
    {"emptyWallet", 1, 0, false},
    {"highestLevel", 4, 100000, false},
};

INSTANTIATE_TEST_SUITE_P(Wallets, PopupUpgradeFaceTest, ::testing::ValuesIn(WALLETS),
                         [](const ::testing::TestParamInfo<Wallet>& info) { return std::string(info.param.name); });

TEST_F(PopupUpgradeTest, TheFaceFollowsTheWalletAsUpgradesSpendIt) {
  open(0, 10);
  ASSERT_TRUE(button().enabled);
  ASSERT_TRUE(tapUpgrade());
  // The upgrade costs 10, so the wallet goes from 10 to 0 and the next level is out of reach.
  EXPECT_EQ(gd.charsData[GameData::CHAR_QUIB].getLevel(), 1u);
  EXPECT_EQ(gd.currentNP, 0u);
  EXPECT_FALSE(button().enabled) << "the wallet is empty now";
  EXPECT_EQ(button().texture(), upgradeFace(PopupUpgrade::UPGRADE_DISABLED_FACE));
}

}  // namespace
