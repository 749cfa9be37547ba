/*
 * Pins down the two-layer scrolling background: initBG builds a still far layer and a near layer
 * of two copies side by side, and updateBackGround moves the near one alone. Each fixture test has
 * a BackgroundManager of its own, but the textures come from the shared AssetsManager, so the run
 * assets have to be in place before a texture is asked for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Manager/AssetsManager.h"
#include "Manager/BackgroundManager.h"
#include "Objects/RunTestSupport.h"
#include "platform/display/Image.h"

namespace {

using B = BackgroundManager;

class BackgroundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { run_test::ensureRunAssets(); }

  // The vector is dereferenced unchecked, so the sheet has to be loaded already; SetUp sees to
  // that.
  static display::TexturePtr stageTexture(unsigned sheet, std::size_t index) {
    return (*AssetsManager::getInstance().getTextureVector(sheet))[index];
  }
  // A cast to a reference throws when the child is no Image, so a wrong kind of child fails the
  // test instead of giving null.
  static const display::Image& imageOf(const BgLayer& layer, std::size_t index) {
    return dynamic_cast<const display::Image&>(*layer.getChildAt(index));
  }

  std::shared_ptr<BackgroundManager> bg = std::make_shared<BackgroundManager>();
};

TEST_F(BackgroundManagerTest, EachBackgroundHasAStillFarLayerAndADoubledNearLayer) {
  struct Row {
    unsigned id;
    unsigned sheet;
    float nearY;
  };
  for (const Row row : {Row{B::BG_OFFICE, AssetsManager::STAGE_OFFICE, 50}, Row{B::BG_FLOREST, AssetsManager::STAGE_HOBBIT_VET, 0}}) {
    // The same manager is set up twice, so the count of 2 in the second round also shows that the
    // first background's layers were removed.
    bg->initBG(row.id);
    ASSERT_EQ(bg->numChildren(), 2u);
    const BgLayer& far = *bg->getFarLayer();
    const BgLayer& near = *bg->getNearLayer();
    EXPECT_EQ(bg->getChildAt(0), &far);
    EXPECT_EQ(bg->getChildAt(1), &near);

    ASSERT_EQ(far.numChildren(), 1u);
    EXPECT_EQ(imageOf(far, 0).texture(), stageTexture(row.sheet, 0));
    ASSERT_EQ(near.numChildren(), 2u);
    const display::TexturePtr nearTexture = stageTexture(row.sheet, 1);
    EXPECT_EQ(imageOf(near, 0).texture(), nearTexture);
    EXPECT_EQ(imageOf(near, 1).texture(), nearTexture);
    EXPECT_FLOAT_EQ(imageOf(near, 1).x, static_cast<float>(nearTexture->width()));
    EXPECT_FLOAT_EQ(near.width(), 2.0f * static_cast<float>(nearTexture->width()));
    EXPECT_FLOAT_EQ(near.y, row.nearY);
    EXPECT_FLOAT_EQ(near.x, 0);
    EXPECT_DOUBLE_EQ(near.getParalax(), 0.1);
    EXPECT_DOUBLE_EQ(far.getParalax(), BgLayer::DEFAULT_PARALLAX);
  }
}

TEST_F(BackgroundManagerTest, NearLayerMovesByTheStepTimesItsParallaxRoundedUp) {
  struct Row {
    double step;
    float move;
  };
  // The near layer's parallax is 0.1 and the product is rounded up, towards positive infinity: -9
  // gives -0.9 and no move, -19 gives -1.9 and a move of -1, 12 gives 1.2 and a move of 2.
  const std::vector<Row> rows = {{0, 0},   {-9, 0},   {-10, -1}, {-14, -1}, {-15, -1}, {-16, -1},
                                 {-19, -1}, {-20, -2}, {-29, -2}, {-30, -3}, {12, 2}};
  bg->initBG(B::BG_OFFICE);
  for (const Row row : rows) {
    // Set again for each row, since the moves would otherwise add up.
    bg->getNearLayer()->x = -100;
    bg->updateBackGround(row.step);
    EXPECT_FLOAT_EQ(bg->getNearLayer()->x, -100 + row.move) << "step " << row.step;
    EXPECT_FLOAT_EQ(bg->getFarLayer()->x, 0);
  }
}

TEST_F(BackgroundManagerTest, NearLayerWrapsOnlyOncePastOneImageWidth) {
  bg->initBG(B::BG_FLOREST);
  BgLayer& near = *bg->getNearLayer();
  const float imageWidth = near.width() / 2;
  ASSERT_GT(imageWidth, 0);

  // A step of -15 times 0.1 is -1.5, rounded up to -1. The first step therefore lands on exactly
  // -imageWidth and stays there; the second goes one further, which is past it, and x returns to
  // 0.
  near.x = -imageWidth + 1;
  bg->updateBackGround(-15);
  EXPECT_FLOAT_EQ(near.x, -imageWidth);  // exactly one image width is not past it
  bg->updateBackGround(-15);
  EXPECT_FLOAT_EQ(near.x, 0);
}

TEST_F(BackgroundManagerTest, UnknownBackgroundLeavesItEmptyAndStill) {
  bg->initBG(B::BG_OFFICE);
  // An id without a background still clears the old layers. getNearLayer() then gives null, so the
  // update has to manage without a layer.
  bg->initBG(1);
  EXPECT_EQ(bg->numChildren(), 0u);
  EXPECT_EQ(bg->getNearLayer(), nullptr);
  bg->updateBackGround(-30);  // nothing to move, nothing to fail
}

TEST(BgLayerTest, OneImageLayerIsAsWideAsItsImage) {
  run_test::ensureRunAssets();
  const display::TexturePtr texture = (*AssetsManager::getInstance().getTextureVector(AssetsManager::STAGE_OFFICE))[0];
  BgLayer layer(texture);
  EXPECT_EQ(layer.numChildren(), 1u);
  EXPECT_FLOAT_EQ(layer.width(), static_cast<float>(texture->width()));
  layer.setParallax(0.4);
  EXPECT_DOUBLE_EQ(layer.getParalax(), 0.4);
}

}  // namespace
