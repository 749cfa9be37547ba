/*
 * Checks how a Stage hands frames, touches and keys to the objects on it, and how it finds objects
 * by point or by name. The dispatch tests build a small tree, attach handlers that append to a
 * list, send events and compare the list, which pins both who heard an event and in what order.
 * The fixture gives each test a fresh stage and a list for frame handlers, while the touch and key
 * tests keep lists of their own. Squares of known size turn the expected hits into plain
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"

using namespace display;

namespace {

// One entry for each of the size * size pixels, all alike, because these tests depend on where a
// square lies and not on its picture.
TexturePtr square(int size) {
  return std::make_shared<Texture>(size, size, std::vector<std::uint32_t>(size * size, 0xffffffff));
}

struct StageFixture : ::testing::Test {
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::vector<std::string> calls;

  std::shared_ptr<Container> container(const std::string& name) {
    auto c = std::make_shared<Container>();
    c->name = name;
    // The name is captured by value, since the caller's string may be gone by the time a frame
    // runs the handler.
    c->addEnterFrame([this, name] { calls.push_back(name); });
    return c;
  }
};

// The walk finishes a whole branch before the next sibling: a1 is attached below a, so it runs
// before b.
TEST_F(StageFixture, FrameHandlersRunInPreOrderParentBeforeChildren) {
  auto root = container("root");
  auto a = container("a");
  auto a1 = container("a1");
  auto b = container("b");
  stage->addScene(root);
  root->addChild(a);
  a->addChild(a1);
  root->addChild(b);
  stage->dispatchEnterFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"root", "a", "a1", "b"}));
}

// In the first frame root's handler runs before its children's turn, attaches later and takes
// victim's handler away, so only root is recorded. In the second frame later is already in the
// tree and runs after its parent.
TEST_F(StageFixture, HandlerAddedDuringDispatchWaitsForNextFrameAndRemovedOneDoesNotRun) {
  auto root = std::make_shared<Container>();
  auto later = container("later");
  auto victim = std::make_shared<Container>();
  HandlerId victimHandler = victim->addEnterFrame([this] { calls.push_back("victim"); });
  stage->addScene(root);
  root->addChild(victim);
  root->addEnterFrame([&] {
    calls.push_back("root");
    // The handler runs in both frames; the parent check keeps the second one from adding the same
    // child again.
    if (!later->parent()) root->addChild(later);
    victim->removeHandler(victimHandler);
  });
  stage->dispatchEnterFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"root"}));
  calls.clear();
  stage->dispatchEnterFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"root", "later"}));
}

TEST_F(StageFixture, ObjectRemovedFromStageDuringDispatchDoesNotRunAndHearsRemoval) {
  auto root = container("root");
  auto popup = container("popup");
  bool removed = false;
  popup->addRemovedFromStage([&] { removed = true; });
  stage->addScene(root);
  root->addChild(popup);
  // A second handler on root, beside the one that records its name. It acts before the walk
  // reaches popup, so popup's own recorder stays silent.
  root->addEnterFrame([&] { root->removeChild(popup.get()); });
  stage->dispatchEnterFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"root"}));
  EXPECT_TRUE(removed);
}

// The button covers 100 to 150 on both axes. The release at 400, 400 is far outside and still
// reaches it, while a touch that began at 10, 10 on nothing gives it no end even when released
// over it.
TEST_F(StageFixture, TouchThatBeginsOnAnObjectEndsOnItWhereverItIsReleased) {
  auto button = std::make_shared<Image>(square(50));
  button->x = 100;
  button->y = 100;
  std::vector<TouchPhase> phases;
  button->addTouch([&](const TouchEvent& e) { phases.push_back(e.phase); });
  stage->addScene(button);
  stage->dispatchTouch(TouchPhase::BEGAN, 120, 120);
  stage->dispatchTouch(TouchPhase::ENDED, 400, 400);
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::BEGAN, TouchPhase::ENDED}));
  phases.clear();
  stage->dispatchTouch(TouchPhase::BEGAN, 10, 10);
  stage->dispatchTouch(TouchPhase::ENDED, 120, 120);
  EXPECT_TRUE(phases.empty());
}

// Both squares cover the same area, and the one added last lies on top. The covered one is a
// sibling and not an ancestor, so it hears nothing.
TEST_F(StageFixture, TopmostObjectTakesTheTouchAndAncestorsHearItBubble) {
  auto parent = std::make_shared<Container>();
  auto under = std::make_shared<Image>(square(100));
  auto over = std::make_shared<Image>(square(100));
  std::vector<std::string> heard;
  under->addTouch([&](const TouchEvent&) { heard.push_back("under"); });
  over->addTouch([&](const TouchEvent&) { heard.push_back("over"); });
  parent->addTouch([&](const TouchEvent&) { heard.push_back("parent"); });
  parent->addChild(under);
  parent->addChild(over);
  stage->addScene(parent);
  stage->dispatchTouch(TouchPhase::BEGAN, 50, 50);
  EXPECT_EQ(heard, (std::vector<std::string>{"over", "parent"}));
  EXPECT_TRUE(stage->isTouchableAt(50, 50));
  EXPECT_FALSE(stage->isTouchableAt(300, 300));
}

// The image spans 10 to 20 inside its container, which the scales turn into 20 to 40 across and 5
// to 10 down on the stage. The point 20, 5 is the exact top left corner and counts as a hit.
TEST_F(StageFixture, HitTestFollowsPositionScaleAndVisibility) {
  auto scaled = std::make_shared<Container>();
  scaled->scaleX = 2;
  scaled->scaleY = 0.5f;
  auto image = std::make_shared<Image>(square(10));
  image->x = 10;
  image->y = 10;
  image->addTouch([](const TouchEvent&) {});
  scaled->addChild(image);
  stage->addScene(scaled);
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {{20, 5, true}, {39.9f, 9.9f, true}, {19, 5, false}, {41, 5, false}, {30, 11, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(stage->hitTest({c.x, c.y}) == image.get(), c.hit) << c.x << "," << c.y;
  }
  image->visible = false;
  EXPECT_EQ(stage->hitTest({20, 5}), nullptr);
}

// The off-stage owner's handler is registered first, so its absence from the list comes from the
// owner's place and not from a consumer ahead of it.
TEST_F(StageFixture, KeyHandlersStopAtAConsumerAndIgnoreOwnersOffStage) {
  auto owner = std::make_shared<Container>();
  auto offStage = std::make_shared<Container>();
  stage->addScene(owner);
  std::vector<std::string> heard;
  stage->addKeyHandler(offStage.get(), [&](KeyEvent&) { heard.push_back("offstage"); });
  stage->addKeyHandler(owner.get(), [&](KeyEvent& e) {
    heard.push_back("consumer");
    // Only BACK is consumed, so the same handler stops one key and lets UP go on to the next
    // handler.
    e.consumed = e.key == Key::BACK;
  });
  stage->addKeyHandler(owner.get(), [&](KeyEvent&) { heard.push_back("after"); });
  KeyEvent back{Key::BACK, true};
  stage->dispatchKey(back);
  EXPECT_EQ(heard, (std::vector<std::string>{"consumer"}));
  heard.clear();
  KeyEvent up{Key::UP, true};
  stage->dispatchKey(up);
  EXPECT_EQ(heard, (std::vector<std::string>{"consumer", "after"}));
  offStage.reset();  // a destroyed owner must not be reached
  stage->dispatchKey(up);
}

// An index counts matching objects in draw order and skips hidden ones: 0 is first, 1 is last
// because hidden takes no number, and 2 finds nothing.
TEST_F(StageFixture, NamedObjectsAreFoundTopmostOrByDrawOrderAmongVisibleOnes) {
  auto first = std::make_shared<Image>(square(10));
  auto hidden = std::make_shared<Image>(square(10));
  auto last = std::make_shared<Image>(square(10));
  for (auto* image : {first.get(), hidden.get(), last.get()}) image->name = "btn";
  first->x = 0;
  hidden->x = 100;
  hidden->visible = false;
  last->x = 200;
  stage->addScene(first);
  stage->addScene(hidden);
  stage->addScene(last);
  EXPECT_EQ(stage->findNamed("btn", Stage::TOPMOST), last.get());
  EXPECT_EQ(stage->findNamed("btn", 0), first.get());
  EXPECT_EQ(stage->findNamed("btn", 1), last.get());
  EXPECT_EQ(stage->findNamed("btn", 2), nullptr);
  auto centre = stage->findNamedCentre("btn", 0);
  // Stops the test here if nothing was found, because the next line dereferences the result.
  ASSERT_TRUE(centre);
  EXPECT_FLOAT_EQ(centre->x, 5);
  EXPECT_EQ(stage->findNamed("missing", Stage::TOPMOST), nullptr);
}

TEST_F(StageFixture, EachFingerEndsOnTheObjectItBeganOnWhateverTheOthersDo) {
  std::vector<std::string> heard;
  auto button = [&](const std::string& label, float x) {
    auto image = std::make_shared<Image>(square(50));
    image->x = x;
    // The label is copied into the handler because it is a parameter of the helper, whereas the
    // list outlives the calls and is shared by both buttons.
    image->addTouch([&heard, label](const TouchEvent& e) {
      heard.push_back(label + (e.phase == TouchPhase::BEGAN ? " began " : " ended ") + std::to_string(e.pointer));
    });
    stage->addScene(image);
    return image;
  };
  auto slide = button("slide", 300);
  auto jump = button("jump", 0);
  // Finger 1 stays down on slide while finger 2 presses and releases jump, so the stage has to
  // keep a target for each pointer number.
  stage->dispatchTouch(TouchPhase::BEGAN, 320, 20, 1);
  stage->dispatchTouch(TouchPhase::BEGAN, 20, 20, 2);
  stage->dispatchTouch(TouchPhase::ENDED, 20, 20, 2);
  // A finger that never began, and one that began on nothing, end nowhere.
  stage->dispatchTouch(TouchPhase::ENDED, 320, 20, 7);
  stage->dispatchTouch(TouchPhase::BEGAN, 200, 200, 3);
  stage->dispatchTouch(TouchPhase::ENDED, 320, 20, 3);
  stage->dispatchTouch(TouchPhase::ENDED, 500, 500, 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"slide began 1", "jump began 2", "jump ended 2", "slide ended 1"}));
  // A finger that begins again without its release first ends where it began.
  heard.clear();
  // The second beginning of finger 4 lands on jump, and slide must get its missing end before jump
  // hears the new touch.
  stage->dispatchTouch(TouchPhase::BEGAN, 320, 20, 4);
  stage->dispatchTouch(TouchPhase::BEGAN, 20, 20, 4);
  EXPECT_EQ(heard, (std::vector<std::string>{"slide began 4", "slide ended 4", "jump began 4"}));
}

// The target covers 100 to 140 across and 0 to 40 down, so its centre, and the position both
// events report, is 120, 20.
TEST_F(StageFixture, APressWithoutAPointerBeginsAndEndsOnTheObjectAtItsCentre) {
  auto under = std::make_shared<Image>(square(50));
  auto target = std::make_shared<Image>(square(40));
  target->x = 100;
  std::vector<std::pair<TouchPhase, Point>> heard;
  target->addTouch([&](const TouchEvent& e) { heard.push_back({e.phase, {e.globalX, e.globalY}}); });
  stage->addScene(under);
  stage->addScene(target);
  stage->press(*target, 9);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].first, TouchPhase::BEGAN);
  EXPECT_EQ(heard[1].first, TouchPhase::ENDED);
  EXPECT_FLOAT_EQ(heard[1].second.x, 120);
  EXPECT_FLOAT_EQ(heard[1].second.y, 20);
  // A control taken away by the beginning of its press hears no end.
  heard.clear();
  // This handler joins the recording one. The beginning is recorded, the target leaves the stage,
  // and the list stays at one entry.
  target->addTouch([&](const TouchEvent& e) {
    if (e.phase == TouchPhase::BEGAN) target->removeFromParent();
  });
  stage->press(*target, 9);
  EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
