/*
 * Checks how an 800 x 480 design canvas is placed in a window and how points map both ways. The
 * plain letterbox uses one scale for both axes and leaves bars that map to no design point; the
 * stretched one scales each axis separately and fills the screen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/Letterbox.h"

namespace {

struct WindowCase {
  int width, height;
  double scale;
  float left, top;
};

// The smaller ratio wins: 1920 x 1080 gives min(2.4, 2.25) = 2.25, a canvas 1800 wide and bars of
// 60. In the 1 x 1 window the centred top would be 0.2, yet 0 is expected.
TEST(LetterboxTest, CanvasKeepsItsProportionsAndIsCentred) {
  const WindowCase cases[] = {
      {800, 480, 1.0, 0, 0},       {1600, 960, 2.0, 0, 0},    {1920, 1080, 2.25, 60, 0},
      {2560, 1080, 2.25, 380, 0},  {800, 800, 1.0, 0, 160},   {400, 480, 0.5, 0, 120},
      {1, 1, 1.0 / 800, 0, 0},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    display::Letterbox box(c.width, c.height);
    EXPECT_DOUBLE_EQ(box.scale(), c.scale);
    EXPECT_DOUBLE_EQ(box.scaleX(), box.scaleY());
    EXPECT_FLOAT_EQ(box.canvas().x, c.left);
    EXPECT_FLOAT_EQ(box.canvas().y, c.top);
    EXPECT_LE(box.canvas().right(), static_cast<float>(c.width) + 0.001f);
    EXPECT_LE(box.canvas().bottom(), static_cast<float>(c.height) + 0.001f);
  }
}

// Mapping back to design units divides by the scale, so zero or negative window sizes must still
// yield a positive one.
TEST(LetterboxTest, MinimisedWindowNeverGivesScaleZero) {
  for (auto [w, h] : {std::pair{0, 0}, std::pair{-5, 300}, std::pair{640, 0}}) {
    display::Letterbox box(w, h);
    EXPECT_GT(box.scale(), 0);
    EXPECT_TRUE(std::isfinite(box.toWindow().applyInverse({0, 0}).x));
  }
}

TEST(LetterboxTest, WindowPointsMapToDesignUnitsAndBarsHitNothing) {
  display::Letterbox box(2560, 1080);  // bars of 380 px left and right
  auto centre = box.toDesign({1280, 540});
  ASSERT_TRUE(centre);
  EXPECT_FLOAT_EQ(centre->x, 400);
  EXPECT_FLOAT_EQ(centre->y, 240);
  // The canvas spans x 380 to 2180, and its left edge belongs to it.
  auto corner = box.toDesign({380, 0});
  ASSERT_TRUE(corner);
  EXPECT_FLOAT_EQ(corner->x, 0);
  EXPECT_FALSE(box.toDesign({379.5f, 540})) << "left bar";
  EXPECT_FALSE(box.toDesign({2180.5f, 540})) << "right bar";
  // Round trip: a design point drawn at a window pixel is touched at that pixel.
  display::Point window = box.toWindow().apply({123, 456});
  auto back = box.toDesign(window);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->x, 123, 1e-3);
  EXPECT_NEAR(back->y, 456, 1e-3);
}

TEST(LetterboxTest, StretchedCanvasCoversTheWholeScreen) {
  // 2400 / 800 = 3 and 1080 / 480 = 2.25, so no bars remain.
  auto box = display::Letterbox::stretched(2400, 1080);
  EXPECT_DOUBLE_EQ(box.scaleX(), 3.0);
  EXPECT_DOUBLE_EQ(box.scaleY(), 2.25);
  EXPECT_FLOAT_EQ(box.canvas().x, 0);
  EXPECT_TRUE(box.toDesign({2399, 1079}));
}

}  // namespace
