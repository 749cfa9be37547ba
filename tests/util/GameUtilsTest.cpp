/*
 * Checks the collision helpers of GameUtils: rectangle against rectangle, point against rectangle,
 * and the display objects that show the rectangles. A BoundRect holds left, top, right and bottom
 * edges relative to an origin, so each test works with the origin plus the edge. The rectangle
 * cases come from the table shared through EdgeCases.h, one test for each row.
 */
#include <gtest/gtest.h>

#include "helpers/TestNames.h"
#include "platform/display/Image.h"
#include "util/EdgeCases.h"
#include "util/GameUtils.h"

namespace {

using edge_cases::RECT_CASES;
using edge_cases::RectCase;

class RectCollisionTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectCollisionTest, OverlapFollowsTheEdgeRules) {
  const RectCase& c = GetParam();
  EXPECT_EQ(GameUtils::getInstance().refRectCollision(c.originA, c.a, c.originB, c.b), c.overlap) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Edges, RectCollisionTest, ::testing::ValuesIn(RECT_CASES), test_names::ByWhat());

TEST(PointRectCollisionTest, AllFourEdgesCountAsInside) {
  const GameUtils& gu = GameUtils::getInstance();
  const BoundRect rect{0, 0, 32, 100};
  // The placed rectangle spans x 178 to 210 and y 390 to 490. The outside points miss one edge by
  // a single unit: 177 and 211 across, 389 and 491 down.
  const display::Point origin{178, 390};
  struct {
    display::Point point;
    bool inside;
  } cases[] = {
      {{178, 390}, true},  {{210, 390}, true},   {{210, 490}, true},  {{178, 490}, true},  {{190, 430}, true},
      {{211, 390}, false}, {{177, 390}, false},  {{200, 389}, false}, {{200, 491}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gu.refPointRectCollision(c.point, origin, rect), c.inside) << c.point.x << "," << c.point.y;
  }
}

TEST(RectCollisionShowTest, TheTwoObjectsCoverThePlacedRectangles) {
  // The texture is 10x10, so the sizes expected below can only come from the call resizing the
  // images.
  auto texture = std::make_shared<display::Texture>(10, 10, std::vector<std::uint32_t>(100));
  display::Image first(texture);
  display::Image second(texture);
  // The first lands at 146 + 35 = 181, 265 + 20 = 285, with size 85 - 35 = 50 by 128 - 20 = 108.
  // The second has a negative top edge: 390 - 57 = 333, and its height is 0 - (-57) = 57.
  GameUtils::getInstance().refRectCollision({146, 265}, {35, 20, 85, 128}, {300, 390}, {20, -57, 60, 0}, &first, &second);
  EXPECT_FLOAT_EQ(first.x, 181);
  EXPECT_FLOAT_EQ(first.y, 285);
  EXPECT_FLOAT_EQ(first.width(), 50);
  EXPECT_FLOAT_EQ(first.height(), 108);
  EXPECT_FLOAT_EQ(second.x, 320);
  EXPECT_FLOAT_EQ(second.y, 333);
  EXPECT_FLOAT_EQ(second.width(), 40);
  EXPECT_FLOAT_EQ(second.height(), 57);
}

}  // namespace
