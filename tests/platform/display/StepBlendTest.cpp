/*
 * Checks the drawing of frames between two game steps, and the comparison that tells whether a
 * picture has changed. A test remembers the positions at a step, moves objects, blends them by a
 * fraction, reads where they stand and restores them. Blending writes into the objects themselves,
 * so each blend has to be followed by a restore with the same saved list.
 */
#include <gtest/gtest.h>

#include "platform/display/Container.h"
#include "platform/display/Image.h"
#include "platform/display/RenderQueue.h"
#include "platform/display/Stage.h"

namespace {

using display::DisplayObject;

struct StepBlendTest : ::testing::Test {
  std::shared_ptr<display::Stage> stage = std::make_shared<display::Stage>();
  std::shared_ptr<display::Container> layer = std::make_shared<display::Container>();
  std::shared_ptr<display::Image> cell = std::make_shared<display::Image>();

  void SetUp() override {
    stage->addScene(layer);
    layer->addChild(cell);
    cell->x = 100;
    cell->y = 50;
  }
  // Where the cell is drawn at this fraction; its real position afterwards is unchanged.
  std::pair<float, float> drawnAt(float fraction) {
    std::vector<DisplayObject::SavedPosition> saved;
    stage->blendStepPositions(fraction, saved);
    std::pair<float, float> drawn{cell->x, cell->y};
    DisplayObject::restoreStepPositions(saved);
    return drawn;
  }
};

// The blend is old + (new - old) * fraction: at a quarter, x is 100 - 15 * 0.25 = 96.25 and y is
// 50 + 20 * 0.25 = 55. A fraction of 1 gives the new position.
TEST_F(StepBlendTest, AMoveWithinAStepIsDrawnBlendedAndThenRestored) {
  stage->rememberStepPositions();
  cell->x = 85;  // a scroll step of 15
  cell->y = 70;
  EXPECT_TRUE(stage->movesBetweenSteps());
  auto quarter = drawnAt(0.25f);
  EXPECT_FLOAT_EQ(quarter.first, 96.25f);
  EXPECT_FLOAT_EQ(quarter.second, 55);
  EXPECT_FLOAT_EQ(drawnAt(1).first, 85);
  EXPECT_FLOAT_EQ(cell->x, 85) << "the rules' position is given back";
  EXPECT_FLOAT_EQ(cell->y, 70);
}

// At one half, a blended jump from 100 to 900 would show at 500. It shows at 900 and does not
// count as movement either.
TEST_F(StepBlendTest, JumpsNewcomersAndStillObjectsAreDrawnWhereTheyAre) {
  stage->rememberStepPositions();
  EXPECT_FALSE(stage->movesBetweenSteps()) << "a still scene needs no new frame";

  cell->x = 900;  // placed anew, farther than anything scrolls in a step
  EXPECT_FLOAT_EQ(drawnAt(0.5f).first, 900);
  EXPECT_FALSE(stage->movesBetweenSteps());

  auto newcomer = std::make_shared<display::Image>();
  newcomer->x = 10;
  // Added after the positions were remembered, so the change from 10 to 20 has no earlier step
  // behind it.
  layer->addChild(newcomer);
  newcomer->x = 20;
  std::vector<DisplayObject::SavedPosition> saved;
  stage->blendStepPositions(0.5f, saved);
  EXPECT_FLOAT_EQ(newcomer->x, 20) << "no previous step to blend from";
  DisplayObject::restoreStepPositions(saved);

  // Taken away and put back (a popup shown again): it starts where it is put.
  stage->rememberStepPositions();
  // Leaving the layer drops the remembered 20; otherwise one half would give 25 and not 30.
  layer->removeChild(newcomer.get());
  layer->addChild(newcomer);
  newcomer->x = 30;
  // Emptied so that the second restore works only with what the second blend saved.
  saved.clear();
  stage->blendStepPositions(0.5f, saved);
  EXPECT_FLOAT_EQ(newcomer->x, 30);
  DisplayObject::restoreStepPositions(saved);
}

TEST(RenderQueueTest, AnUnchangedPictureIsRecognisedAndNewPixelsAreNot) {
  auto texture = std::make_shared<display::Texture>(2, 2, std::vector<std::uint32_t>(4, 0xffffffffu));
  auto queueOf = [&](float x) {
    display::RenderQueue queue;
    queue.setClip({0, 0, 800, 480});
    // The queue gets a bare pointer, so the texture has to outlive the queues.
    queue.push({texture.get(), {0, 0, 2, 2}, {x, 0, 2, 2}});
    return queue;
  };
  display::RenderQueue shown = queueOf(5);
  EXPECT_TRUE(queueOf(5).sameAs(shown));
  EXPECT_FALSE(queueOf(5.5f).sameAs(shown));
  // The texture object and both rectangles stay the same and only the pixels become finer, so
  // comparing pointers and positions alone would miss the change.
  texture->adoptPixels(display::Texture(2, 2, {0, 0, 2, 2}, 4, 4, std::vector<std::uint32_t>(16, 0xff000000u)));
  EXPECT_FALSE(queueOf(5).sameAs(shown)) << "sharper pixels are a new picture";
}

}  // namespace
