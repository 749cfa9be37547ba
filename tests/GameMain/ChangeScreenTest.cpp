/*
 * Checks how GameMain swaps screens. Two registered ids build a probe that hangs one named child
 * under the root, so the child count shows what the tree holds and the static counter shows which
 * instances still exist. A switch replaces the tree at once, while the old screen may live on
 * until destroyRetiredScreens(), so the tests call that before they expect the old instance to be
 * gone.
 */
#include <gtest/gtest.h>

#include "GameMain/GameMain.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"

namespace {

// A screen that puts one named child under the root and counts how many of its kind are alive.
class ProbeScreen : public Screen {
 public:
  static inline int alive = 0;
  ProbeScreen(GameMain& root, const std::string& childName) {
    ++alive;
    auto child = std::make_shared<display::Image>();
    child->name = childName;
    root.addChild(child);
    node = child;
  }
  ~ProbeScreen() override { --alive; }
  // Weak, so the probe does not keep its own child alive and expired() tells whether anything else
  // still does.
  std::weak_ptr<display::DisplayObject> node;
};

struct ChangeScreenFixture : ::testing::Test {
  std::shared_ptr<display::Stage> stage = std::make_shared<display::Stage>();
  std::shared_ptr<GameMain> root = std::make_shared<GameMain>();

  void SetUp() override {
    // The counter is static and outlives each fixture, so every test sets it back to zero.
    ProbeScreen::alive = 0;
    stage->addScene(root);
    root->registerScreen("hub", [](GameMain& r) { return std::make_unique<ProbeScreen>(r, "hubChild"); });
    root->registerScreen("run", [](GameMain& r) { return std::make_unique<ProbeScreen>(r, "runChild"); });
  }
};

TEST_F(ChangeScreenFixture, UnknownAndEmptyIdsLeaveTheRootEmpty) {
  for (const std::string id : {"start", "select_stage", "nonsense"}) {
    root->changeScreen("hub");
    ASSERT_EQ(root->numChildren(), 1u);
    root->changeScreen(id);
    root->destroyRetiredScreens();
    EXPECT_EQ(root->numChildren(), 0u) << id;
    EXPECT_EQ(root->currentScreen(), nullptr);
    EXPECT_EQ(ProbeScreen::alive, 0);
  }
}

TEST_F(ChangeScreenFixture, SameIdBuildsAFreshInstanceAndNothingOfTheOldSurvives) {
  root->changeScreen("hub");
  auto* first = dynamic_cast<ProbeScreen*>(root->currentScreen());
  auto firstNode = first->node;
  root->changeScreen("hub");
  root->destroyRetiredScreens();
  EXPECT_NE(root->currentScreen(), nullptr);
  EXPECT_TRUE(firstNode.expired());
  EXPECT_EQ(ProbeScreen::alive, 1);
  EXPECT_EQ(root->numChildren(), 1u);
}

TEST_F(ChangeScreenFixture, SwitchFromInsideTheOldScreensHandlerReplacesTheTreeAtOnceAndFreesLater) {
  root->changeScreen("hub");
  bool oldScreenAliveAfterSwitch = false;
  auto hubChild = root->getChildAt(0);
  // The lambda refers to locals of this test, so it has to run before the body ends; the dispatch
  // below does that.
  hubChild->addEnterFrame([&] {
    root->changeScreen("run");
    // The handler still runs inside the old screen: the tree shows the new screen already.
    EXPECT_EQ(root->getChildAt(0)->name, "runChild");
    // Two alive means the hub probe, whose child's handler is still on the stack, exists beside
    // the new run probe.
    oldScreenAliveAfterSwitch = ProbeScreen::alive == 2;
  });
  stage->dispatchEnterFrame();
  EXPECT_TRUE(oldScreenAliveAfterSwitch);
  root->destroyRetiredScreens();
  EXPECT_EQ(ProbeScreen::alive, 1);
  EXPECT_EQ(root->currentScreenId(), "run");
}

TEST(GameMainInstance, IsNothingBeforeTheRootExists) {
  EXPECT_EQ(GameMain::getInstance(), nullptr);
  {
    // The inner scope ends the root's life, so the last check sees the instance withdrawn again.
    GameMain root;
    EXPECT_EQ(GameMain::getInstance(), &root);
  }
  EXPECT_EQ(GameMain::getInstance(), nullptr);
}

}  // namespace
