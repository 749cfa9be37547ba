/*
 * Checks how keyboard-style focus moves between touchable objects on a stage. The fixture builds a
 * small menu of named images; the controls under it are collected with their bounds, and a
 * neighbour is then picked from those bounds and a direction. Further tests check which objects
 * count as controls and how a parent's scale and position enter the bounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "platform/display/FocusNavigation.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"

using namespace display;

namespace {

// Controls as the hub lays them out, in small: a wide button at the bottom right, two buttons above
// it, two tabs at the top left.
struct Layout : ::testing::Test {
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<Container> menu = std::make_shared<Container>();

  std::shared_ptr<Image> control(const std::string& name, float x, float y, int w, int h) {
    auto image = std::make_shared<Image>(std::make_shared<Texture>(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), ~0u)));
    image->name = name;
    image->x = x;
    image->y = y;
    // The handler does nothing, but without one the image would not count as a control.
    image->addTouch([](const TouchEvent&) {});
    menu->addChild(image);
    return image;
  }
  void SetUp() override {
    stage->addScene(menu);
    control("run", 560, 380, 230, 90);
    control("hero", 480, 140, 140, 170);
    control("pet", 650, 150, 130, 160);
    control("scores", 10, 90, 200, 50);
    control("board", 220, 90, 200, 50);
  }
  // Returns the name of the control reached, "-" when there is none that way, and "?" when the
  // start is not a control at all. The list passed on includes the start itself, so the search
  // must not pick it.
  std::string from(const std::string& start, FocusDirection direction) {
    auto controls = FocusNavigation::controlsUnder(*menu);
    for (const auto& c : controls) {
      if (c.object->name != start) continue;
      auto next = FocusNavigation::neighbour(c.bounds, controls, direction);
      return next ? controls[*next].object->name : "-";
    }
    return "?";
  }
};

TEST_F(Layout, AStepGoesToTheNearestControlThatWayAndStopsAtTheEdge) {
  struct Case {
    const char* start;
    FocusDirection direction;
    const char* reached;
  } cases[] = {
      {"run", FocusDirection::UP, "pet"},       // straight above beats the nearer-cornered hero
      {"pet", FocusDirection::LEFT, "hero"},
      {"hero", FocusDirection::LEFT, "board"},
      {"board", FocusDirection::LEFT, "scores"},
      {"scores", FocusDirection::LEFT, "-"},    // nothing further left
      {"scores", FocusDirection::RIGHT, "board"},
      {"hero", FocusDirection::DOWN, "run"},    // not the pet beside it, a little lower
      {"run", FocusDirection::DOWN, "-"},
      {"board", FocusDirection::DOWN, "hero"},  // below it and nearer than the run button
      {"scores", FocusDirection::UP, "-"},
  };
  // From hero, going down must skip pet, whose centre is only 5 units lower (230 against 225), and
  // reach run below both.
  for (const Case& c : cases) {
    EXPECT_EQ(from(c.start, c.direction), c.reached) << c.start << " " << static_cast<int>(c.direction);
  }
}

TEST_F(Layout, HiddenUntouchableAndSilentObjectsAreNoControls) {
  // Children keep the order in which SetUp added them, so index 1 is hero and 2 is pet.
  menu->getChildAt(1)->visible = false;  // hero
  menu->getChildAt(2)->touchable = false;  // pet
  auto quiet = std::make_shared<Image>(std::make_shared<Texture>(10, 10, std::vector<std::uint32_t>(100, ~0u)));
  menu->addChild(quiet);
  auto faded = std::make_shared<Container>();
  faded->alpha = 0;
  menu->addChild(faded);
  // This image is visible and listens for touches; only its parent's zero alpha rules it out.
  auto inFaded = std::make_shared<Image>(std::make_shared<Texture>(10, 10, std::vector<std::uint32_t>(100, ~0u)));
  inFaded->addTouch([](const TouchEvent&) {});
  faded->addChild(inFaded);
  std::vector<std::string> names;
  for (const auto& c : FocusNavigation::controlsUnder(*menu)) names.push_back(c.object->name);
  // The comparison also fixes the order: controls come in child order.
  EXPECT_EQ(names, (std::vector<std::string>{"run", "scores", "board"}));
}

TEST_F(Layout, BoundsAreInStageUnitsThroughEveryScale) {
  menu->scaleX = 2;
  menu->scaleY = 0.5f;
  menu->x = 10;
  auto controls = FocusNavigation::controlsUnder(*menu);
  ASSERT_FALSE(controls.empty());
  // Entry 0 is run, at 560, 380 and 230 x 90. The menu's own offset of 10 is added after scaling,
  // giving x = 1130; y is 380 x 0.5 = 190.
  EXPECT_FLOAT_EQ(controls[0].bounds.x, 10 + 560 * 2);
  EXPECT_FLOAT_EQ(controls[0].bounds.y, 190);
  EXPECT_FLOAT_EQ(controls[0].bounds.width, 460);
  EXPECT_FLOAT_EQ(controls[0].bounds.height, 45);
}

}  // namespace
