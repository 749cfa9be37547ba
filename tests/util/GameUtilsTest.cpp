#include <gtest/gtest.h>

#include "helpers/TestNames.h"
#include "platform/display/Image.h"
#include "util/GameUtils.h"

namespace {

struct RectCase {
  const char* what;
  display::Point originA;
  BoundRect a;
  display::Point originB;
  BoundRect b;
  bool overlap;
};

// The edges decide: rectangles that only touch overlap when B lies left of or above A, not the other
// way round.
const RectCase RECT_CASES[] = {
    {"A just left of B, edges touching", {0, 0}, {0, 0, 10, 10}, {0, 0}, {10, 0, 20, 10}, false},
    {"B just left of A, edges touching", {0, 0}, {10, 0, 20, 10}, {0, 0}, {0, 0, 10, 10}, true},
    {"A just above B, edges touching", {0, 0}, {0, 0, 10, 10}, {0, 0}, {0, 10, 10, 20}, false},
    {"B just above A, edges touching", {0, 0}, {0, 10, 10, 20}, {0, 0}, {0, 0, 10, 10}, true},
    {"same left edge", {0, 0}, {5, 0, 6, 10}, {0, 0}, {5, 0, 30, 10}, true},
    {"one unit of overlap across", {0, 0}, {0, 0, 11, 10}, {0, 0}, {10, 0, 20, 10}, true},
    {"a gap of one unit across", {0, 0}, {0, 0, 10, 10}, {0, 0}, {11, 0, 20, 10}, false},
    {"overlap across, apart down", {0, 0}, {0, 0, 20, 10}, {0, 0}, {5, 30, 25, 40}, false},
    {"the origins place the rectangles", {100, 50}, {0, 0, 10, 10}, {105, 55}, {0, 0, 10, 10}, true},
    {"origins apart", {100, 50}, {0, 0, 10, 10}, {0, 0}, {0, 0, 10, 10}, false},
    {"B inside A", {0, 0}, {0, 0, 100, 100}, {0, 0}, {40, 40, 60, 60}, true},
};

void PrintTo(const RectCase& c, std::ostream* out) { *out << c.what; }

class RectCollisionTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectCollisionTest, OverlapFollowsTheEdgeRules) {
  const RectCase& c = GetParam();
  EXPECT_EQ(GameUtils::getInstance().refRectCollision(c.originA, c.a, c.originB, c.b), c.overlap) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Edges, RectCollisionTest, ::testing::ValuesIn(RECT_CASES), test_names::ByWhat());

TEST(PointRectCollisionTest, AllFourEdgesCountAsInside) {
  const GameUtils& gu = GameUtils::getInstance();
  const BoundRect rect{0, 0, 32, 100};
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
  auto texture = std::make_shared<display::Texture>(10, 10, std::vector<std::uint32_t>(100));
  display::Image first(texture);
  display::Image second(texture);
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
