#include <gtest/gtest.h>

#include <memory>

#include "Manager/AssetsManager.h"
#include "Objects/RunTestSupport.h"
#include "Screens/ModalPopup.h"
#include "Screens/PopupBackdrop.h"
#include "platform/display/Stage.h"

// One dimmed backdrop under whichever popup is on top, on a small scene of plain popups.
namespace {

class PlainPopup : public ModalPopup {
 public:
  explicit PlainPopup(float width = 200, float height = 100) {
    auto picture = std::make_shared<display::Image>(
        std::make_shared<display::Texture>(static_cast<int>(width), static_cast<int>(height),
                                           std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0xffffffff)));
    addChild(picture);
  }
  std::string_view popupName() const override { return "PlainPopup"; }
};

display::Rect globalBox(const display::DisplayObject& object) {
  const display::Transform t = object.globalTransform();
  const display::Rect box = object.localBounds();
  return {t.tx + box.x * t.sx, t.ty + box.y * t.sy, box.width * t.sx, box.height * t.sy};
}

class PopupBackdropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_test::ensureRunAssets();
    stage->addScene(root);
    hub = std::make_shared<display::Image>();
    root->addChild(hub);
    backdrop = std::make_unique<PopupBackdrop>(*root);
  }
  const display::Image& dim() { return backdrop->image(); }
  // The backdrop lies directly under this popup, in its parent, over the whole canvas.
  void expectUnder(const display::DisplayObject& popup, float alpha) {
    ASSERT_EQ(dim().parent(), popup.parent());
    EXPECT_EQ(popup.parent()->getChildIndex(&dim()) + 1, popup.parent()->getChildIndex(&popup));
    const display::Rect box = globalBox(dim());
    EXPECT_NEAR(box.x, 0, 1e-3);
    EXPECT_NEAR(box.y, 0, 1e-3);
    EXPECT_NEAR(box.width, 800, 1e-3);
    EXPECT_NEAR(box.height, 480, 1e-3);
    EXPECT_NEAR(dim().alpha, alpha, 1e-5);
    EXPECT_TRUE(dim().visible);
    EXPECT_FALSE(dim().touchable);
  }

  std::shared_ptr<display::Stage> stage = std::make_shared<display::Stage>();
  std::shared_ptr<display::Container> root = std::make_shared<display::Container>();
  std::shared_ptr<display::Image> hub;
  std::unique_ptr<PopupBackdrop> backdrop;
};

TEST_F(PopupBackdropTest, NoPopupNoBackdrop) {
  stage->dispatchEnterFrame();
  EXPECT_EQ(dim().parent(), nullptr);
  EXPECT_EQ(dim().texture(), (*AssetsManager::getInstance().getTextureVector(AssetsManager::RUN_EFFECTS_VET))[AssetsManager::FX_DIM]);
}

TEST_F(PopupBackdropTest, ItComesWithAPopupEveryFrameAndGoesWithIt) {
  auto popup = std::make_shared<PlainPopup>();
  popup->x = 300;
  popup->y = 190;
  root->addChild(popup);
  stage->dispatchEnterFrame();
  expectUnder(*popup, PopupBackdrop::DIM_ALPHA);
  // It fades as the popup fades, as drawn: the popup's own opacity times the dim.
  popup->alpha = 0.5f;
  stage->dispatchEnterFrame();
  expectUnder(*popup, PopupBackdrop::DIM_ALPHA * 0.5f);
  root->removeChild(popup.get());
  stage->dispatchEnterFrame();
  EXPECT_EQ(dim().parent(), nullptr);
}

TEST_F(PopupBackdropTest, PopupsOverPopupsHaveOneBackdropUnderTheTopmostWhereverItsParentStands) {
  auto picker = std::make_shared<PlainPopup>(800, 480);
  root->addChild(picker);
  auto upgrade = std::make_shared<PlainPopup>(420, 300);
  picker->addChild(upgrade);
  // The lower popup is growing in: the backdrop still covers the canvas and no more.
  picker->scaleX = picker->scaleY = 0.5f;
  picker->x = 194;
  picker->y = 120;
  upgrade->x = 190;
  upgrade->y = 90;
  backdrop->follow();
  expectUnder(*upgrade, PopupBackdrop::DIM_ALPHA);
  EXPECT_EQ(root->getChildIndex(&dim()), -1) << "one backdrop, not one per popup";
  // Taking the top popup away lays it under the one beneath.
  picker->removeChild(upgrade.get());
  backdrop->follow();
  expectUnder(*picker, PopupBackdrop::DIM_ALPHA);
  // A popup that is not shown does not count.
  auto hidden = std::make_shared<PlainPopup>();
  hidden->visible = false;
  root->addChild(hidden);
  backdrop->follow();
  expectUnder(*picker, PopupBackdrop::DIM_ALPHA);
}

TEST_F(PopupBackdropTest, ASlidingPopupBringsTheBackdropInAsItComesOnToTheCanvas) {
  auto gameOver = std::make_shared<PlainPopup>(800, 480);
  root->addChild(gameOver);
  const struct {
    float x;
    float share;
  } steps[] = {{800, 0}, {600, 0.25f}, {400, 0.5f}, {0, 1}};
  for (const auto& step : steps) {
    SCOPED_TRACE("popup at x " + std::to_string(step.x));
    gameOver->x = step.x;
    backdrop->follow();
    expectUnder(*gameOver, PopupBackdrop::DIM_ALPHA * step.share);
  }
}

TEST_F(PopupBackdropTest, ItStopsWatchingWhenItsOwnerGoes) {
  auto popup = std::make_shared<PlainPopup>();
  root->addChild(popup);
  stage->dispatchEnterFrame();
  ASSERT_EQ(root->numChildren(), 3u);
  backdrop.reset();
  EXPECT_EQ(root->numChildren(), 2u);
  stage->dispatchEnterFrame();  // and nothing runs for it any more
  EXPECT_EQ(root->numChildren(), 2u);
}

}  // namespace
