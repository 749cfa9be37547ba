/*
 * Checks how StageManager scrolls a list of ground cells and swaps that list during a stage
 * change. updateStage() moves the visible window by the rounded speed, drops cells at the left,
 * adds them at the right and begins a change when the list runs low. The enter-frame event, sent
 * through the display stage, drives the fade and the swap. A run starts with initStage(), and the
 * first updateStage() after it places the window. Lists come from a catalogue that draws on the
 * shared random generator, so tests that compare lists reseed it just before initStage().
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GameData/StagesData.h"
#include "Manager/AssetsManager.h"
#include "Manager/StageManager.h"
#include "Objects/CharObject.h"
#include "Objects/PetObject.h"
#include "Objects/RunTestSupport.h"
#include "automation/Json.h"
#include "automation/JsonStateSink.h"
#include "platform/display/Image.h"
#include "platform/Platform.h"
#include "platform/display/Stage.h"

namespace {

using SD = StagesData;

// Plain office ground cells, the list's cells all alike.
std::vector<ScrollBlockPtr> groundCells(unsigned count) {
  std::vector<ScrollBlockPtr> cells;
  // Each entry is an object of its own, because a cell carries its own sprite, position and
  // onStage flag.
  for (unsigned i = 0; i < count; ++i) cells.push_back(std::make_shared<ScrollBlock>(ScrollBlock::OFFICE_GROUND));
  return cells;
}

// The identifiers that make up a cell's content. Lists from two catalogues hold different cell
// objects, so comparing pointers would fail even for equal lists; these values can be compared
// instead.
struct CellIds {
  unsigned ground;
  unsigned obstacle;
  unsigned items;
  bool operator==(const CellIds&) const = default;
};

std::vector<CellIds> idsOf(const std::vector<ScrollBlockPtr>& cells) {
  std::vector<CellIds> ids;
  for (const auto& cell : cells) ids.push_back({cell->getMcId(), cell->getObjId(), cell->getItemId()});
  return ids;
}

constexpr std::uint64_t SEED = 2024;

// What a fresh catalogue gives for these stages in turn, from the seed the test gave the scroller.
std::vector<std::vector<CellIds>> catalogueLists(std::initializer_list<unsigned> stages) {
  // Seeding and drawing here uses up the shared generator, so a caller must seed it again with
  // SEED before the scroller draws. The order of the stages matters too: asking for the pier twice
  // gives two different steps of the catalogue, an easy list and then a normal one.
  platform::Platform::get().random().seed(SEED);
  StagesData reference;
  std::vector<std::vector<CellIds>> lists;
  for (unsigned stage : stages) lists.push_back(idsOf(reference.getData(stage)));
  return lists;
}

class StageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_test::ensureRunAssets();
    // The game data is shared between tests, so the flag is saved here and put back in TearDown().
    backGroundWas = gd.backGroundOn;
    gd.backGroundOn = true;
    st = std::make_unique<StageManager>();
    // The root has to be in a display stage, or dispatchEnterFrame() would not reach the scroller
    // and its fade would stand still.
    stage->addScene(st->getStageSp());
  }
  void TearDown() override {
    st.reset();
    gd.backGroundOn = backGroundWas;
  }

  // One frame as the run screen has it: its own step scrolls, then the scroller's fade step runs.
  void frame(double speed) {
    // Scrolling comes first, so a swap made by the fade step leaves the new cells unscrolled until
    // the next frame. The frame 25 checks rely on this order.
    st->updateStage(speed);
    stage->dispatchEnterFrame();
  }

  // The window's cells must be the scroller layer's children, in order and joined edge to edge,
  // starting at currentScrollPos and ending with the first cell beyond the right edge.
  void expectUnbrokenWindow() {
    const auto window = st->getOnStageGround();
    ASSERT_FALSE(window.empty());
    const display::Container& layer = *st->getScrollerLayer();
    // Fatal on a mismatch, because the loop below uses one index for both the window and the
    // layer's children.
    ASSERT_EQ(layer.numChildren(), window.size());
    EXPECT_EQ(window.front(), st->getStageGround()[st->getCurrentScrollPos()]);
    for (std::size_t i = 0; i < window.size(); ++i) {
      EXPECT_EQ(layer.getChildAt(i), window[i]->getMC().get()) << i;
      EXPECT_FLOAT_EQ(window[i]->getMC()->y, 390) << i;
      if (i > 0) {
        EXPECT_FLOAT_EQ(window[i]->getMC()->x, window[i - 1]->getMC()->x + window[i - 1]->width) << i;
      }
    }
    // Together these bounds make the window as small as it can be. The first cell still touches
    // the visible range from 0 to 800, the last starts beyond it, and the one before the last does
    // not, so just one cell waits at the right.
    EXPECT_GE(window.front()->getMC()->x + window.front()->width, 0);
    EXPECT_GT(window.back()->getMC()->x, 800);
    if (window.size() > 1) {
      EXPECT_LE(window[window.size() - 2]->getMC()->x, 800);
    }
    // The cells ahead have not been touched.
    const std::size_t after = st->getCurrentScrollPos() + window.size();
    // Cells get a position and a parent when they enter the window, so those further on must still
    // be at x 0 and without a parent.
    for (std::size_t i = after; i < st->getStageGround().size(); ++i) {
      const ScrollBlock& cell = *st->getStageGround()[i];
      ASSERT_FALSE(cell.onStage) << i;
      ASSERT_EQ(cell.getMC()->x, 0) << i;
      ASSERT_EQ(cell.getMC()->parent(), nullptr) << i;
    }
  }

  GameData& gd = run_test::sharedGameData();
  bool backGroundWas = true;
  std::shared_ptr<display::Stage> stage = std::make_shared<display::Stage>();
  std::unique_ptr<StageManager> st;
};

TEST_F(StageManagerTest, ConstructionBuildsTheLayersButNoStage) {
  EXPECT_DOUBLE_EQ(st->getGroundFlor(), 390);
  EXPECT_EQ(st->getGroundDead(), 680u);
  EXPECT_EQ(st->getStageSp()->numChildren(), 0u);
  EXPECT_EQ(st->getStageBg(), nullptr);
  EXPECT_TRUE(st->getStageGround().empty());
  EXPECT_TRUE(st->getOnStageGround().empty());
}

TEST_F(StageManagerTest, TheHeroStandsAtTheStartPointWithThePetAboveIt) {
  CharObject hero;
  auto pet = std::make_shared<PetObject>();
  st->addCharacter(hero, pet);
  // The sprite is placed by its feet. With a ground point of (64, 125) inside the sprite, feet at
  // (210, 390) put its corner at 210 - 64 = 146 and 390 - 125 = 265.
  EXPECT_FLOAT_EQ(hero.getMC()->x, 146);
  EXPECT_FLOAT_EQ(hero.getMC()->y, 265);
  ASSERT_EQ(st->getCharLayer()->numChildren(), 2u);
  EXPECT_EQ(st->getCharLayer()->getChildAt(0), hero.getMC().get());
  EXPECT_EQ(st->getCharLayer()->getChildAt(1), pet.get());
}

TEST_F(StageManagerTest, InitStageTakesAnEasyPierListAndTheFirstScrollPlacesAnUnbrokenWindow) {
  const auto expected = catalogueLists({SD::STAGE_PIER});
  // catalogueLists() has moved the generator on; seeding it again makes initStage() draw the same
  // list as the reference.
  platform::Platform::get().random().seed(SEED);
  st->initStage();
  EXPECT_EQ(st->getCurrentStage(), SD::STAGE_PIER);
  EXPECT_EQ(idsOf(st->getStageGround()), expected[0]);
  EXPECT_EQ(st->getCurrentScrollPos(), 0u);
  EXPECT_TRUE(st->getOnStageGround().empty());
  // Bottom to top: background, cells, characters.
  ASSERT_EQ(st->getStageSp()->numChildren(), 3u);
  EXPECT_EQ(st->getStageSp()->getChildAt(0), st->getStageBg().get());
  EXPECT_EQ(st->getStageSp()->getChildAt(1), st->getScrollerLayer().get());
  EXPECT_EQ(st->getStageSp()->getChildAt(2), st->getCharLayer().get());

  // initStage() leaves the window empty. The first scroll lays the cells out from x 0 and moves
  // them in the same call, hence -15 for the first one.
  st->updateStage(-15);
  const auto window = st->getOnStageGround();
  ASSERT_FALSE(window.empty());
  EXPECT_FLOAT_EQ(window.front()->getMC()->x, -15);
  EXPECT_FLOAT_EQ(window.front()->getMC()->y, 390);
  expectUnbrokenWindow();

  // -15.2 rounds to -15, so this scrolls another 3000 pixels and takes the window through many
  // entries and exits.
  for (int i = 0; i < 200; ++i) st->updateStage(-15.2);
  EXPECT_GT(st->getCurrentScrollPos(), 0u);
  expectUnbrokenWindow();
}

TEST_F(StageManagerTest, SpeedIsClampedAtMinusThirtyAndRoundedHalvesUp) {
  struct Row {
    double speed;
    double step;
  };
  // Halves go up, towards positive: -15.5 gives -15 and -0.5 gives 0, while 2.5 gives 3. Rounding
  // away from zero would turn -15.5 into -16.
  const std::vector<Row> rows = {{-45, -30},  {-30.4, -30}, {-30, -30}, {-15.5, -15}, {-15.6, -16},
                                 {-15.2, -15}, {-0.5, 0},    {0, 0},     {2.5, 3}};
  st->initStage();
  // A long list keeps the position far from its end, so no stage change begins while the rows run.
  st->setStageGround(groundCells(200));
  st->updateStage(-15);
  for (const Row row : rows) {
    // The copy holds shared pointers, so a cell that leaves the window during the call can still
    // be measured afterwards.
    const auto before = st->getOnStageGround();
    std::vector<float> xs;
    for (const auto& cell : before) xs.push_back(cell->getMC()->x);
    st->updateStage(row.speed);
    EXPECT_DOUBLE_EQ(st->getStageSpeed(), row.step) << "speed " << row.speed;
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_FLOAT_EQ(before[i]->getMC()->x, xs[i] + static_cast<float>(row.step)) << "speed " << row.speed << " cell " << i;
    }
  }
}

TEST_F(StageManagerTest, ACellLeavesOnlyWhenItsRightEdgeIsPastTheLeftEdge) {
  st->initStage();
  st->setStageGround(groundCells(40));
  const ScrollBlock& first = *st->getStageGround()[0];
  st->updateStage(-15);
  // Bring its right edge to exactly 0.
  double x = -15;
  // Steps of 30 while the cell would stay short of its full width. With a width of 100, x would go
  // -15, -45, -75 and stop there, as -105 is too far.
  while (x - 30 > -first.width) {
    st->updateStage(-30);
    x -= 30;
  }
  // The remainder is at most 30 pixels, so the speed limit does not cut it; for a width of 100 it
  // would be -25. The right edge then lands on 0, where the cell must still count as visible.
  st->updateStage(-first.width - x);
  ASSERT_FLOAT_EQ(first.getMC()->x + static_cast<float>(first.width), 0);
  EXPECT_TRUE(first.onStage);
  EXPECT_EQ(st->getCurrentScrollPos(), 0u);
  EXPECT_EQ(st->getOnStageGround().front().get(), &first);

  st->updateStage(-1);
  EXPECT_FALSE(first.onStage);
  EXPECT_EQ(first.getMC()->parent(), nullptr);
  EXPECT_EQ(st->getCurrentScrollPos(), 1u);
  EXPECT_EQ(st->getOnStageGround().front(), st->getStageGround()[1]);
  expectUnbrokenWindow();
}

TEST_F(StageManagerTest, AStageChangeBeginsInTheCallThatFindsNineCellsLeft) {
  st->initStage();
  st->setStageGround(groundCells(60));
  unsigned foundAt = 0;
  // The limit of 1000 calls ends the loop if no change ever begins; the assertion after it then
  // reports that.
  for (int call = 0; call < 1000 && !st->isChangingStage(); ++call) {
    // Read before the call, because the test for remaining cells uses the position the call starts
    // with. 60 cells less position 51 leaves nine.
    foundAt = st->getCurrentScrollPos();
    st->updateStage(-30);
  }
  ASSERT_TRUE(st->isChangingStage());
  EXPECT_EQ(foundAt, 51u);
  EXPECT_EQ(st->getCurrentStage(), SD::STAGE_FLOREST);
  // Scrolling alone does not count the change's frames. No enter-frame event was sent here, so the
  // count is still 0.
  EXPECT_EQ(st->getTimeCount(), 0u);
  // Scrolling went on in the same call.
  EXPECT_DOUBLE_EQ(st->getStageSpeed(), -30);
}

TEST_F(StageManagerTest, AChangeFadesOutSwapsOnFrame25AndFadesBackIn) {
  const auto expected = catalogueLists({SD::STAGE_PIER, SD::STAGE_FLOREST});
  platform::Platform::get().random().seed(SEED);
  st->initStage();
  const std::vector<ScrollBlockPtr> pierList = st->getStageGround();
  st->updateStage(-15);
  st->changeStage(SD::STAGE_FLOREST);
  const auto& far = st->getStageBg();

  for (unsigned n = 1; n <= 70; ++n) {
    frame(-15);
    const float scrollerAlpha = st->getScrollerLayer()->alpha;
    SCOPED_TRACE("frame " + std::to_string(n));
    // The count moves by one each frame and stops at 61, the frame in which the change ends.
    EXPECT_EQ(st->getTimeCount(), std::min(n, 61u));  // a second change would have restarted the count
    EXPECT_EQ(st->isChangingStage(), n < 61);
    EXPECT_FLOAT_EQ(st->getCharLayer()->alpha, 1);
    EXPECT_FLOAT_EQ(st->getStageBg()->alpha, scrollerAlpha);
    // Down by 0.05 a frame to 0.05 at frame 19, held to frame 24, then 0 from the swap at frame 25
    // to frame 30. From there it climbs again: frame 40 gives 0.5, and frame 50 reaches 1. The
    // characters' layer keeps its full alpha throughout.
    if (n <= 19) {
      EXPECT_NEAR(scrollerAlpha, 1 - 0.05 * n, 1e-6);
    } else if (n < 25) {
      EXPECT_NEAR(scrollerAlpha, 0.05, 1e-6);
    } else if (n <= 30) {
      EXPECT_EQ(scrollerAlpha, 0);
    } else if (n < 50) {
      EXPECT_NEAR(scrollerAlpha, 0.05 * (n - 30), 1e-6);
    } else {
      EXPECT_EQ(scrollerAlpha, 1);
    }
    // This compares pointers: until the swap the scroller must hold the very same cells, not just
    // equal ones.
    if (n < 25) {
      EXPECT_EQ(st->getStageGround(), pierList);
    }
    if (n == 25) {
      EXPECT_EQ(st->getCurrentStage(), SD::STAGE_FLOREST);
      EXPECT_EQ(idsOf(st->getStageGround()), expected[1]);
      EXPECT_EQ(st->getCurrentScrollPos(), 0u);
      // The swap lays out the new window itself, after this frame's scroll, so the first cell sits
      // at 0 and not at -15.
      EXPECT_FLOAT_EQ(st->getOnStageGround().front()->getMC()->x, 0);
      expectUnbrokenWindow();
      // The same background, rebuilt for the forest.
      EXPECT_EQ(st->getStageBg(), far);
      const auto& farImage = dynamic_cast<const display::Image&>(*st->getStageBg()->getFarLayer()->getChildAt(0));
      EXPECT_EQ(farImage.texture(), (*AssetsManager::getInstance().getTextureVector(AssetsManager::STAGE_HOBBIT_VET))[0]);
      ASSERT_EQ(st->getStageSp()->numChildren(), 3u);
    }
  }
}

TEST_F(StageManagerTest, WithTheBackgroundOffItIsBuiltAndMovedButNeverInTheStage) {
  gd.backGroundOn = false;
  st->initStage();
  // Used before and after the swap, since rebuilding the background must not put it into the stage
  // either. It has its two layers in both cases.
  const auto leftOut = [this] {
    ASSERT_EQ(st->getStageSp()->numChildren(), 2u);
    EXPECT_EQ(st->getStageSp()->getChildAt(0), st->getScrollerLayer().get());
    EXPECT_EQ(st->getStageSp()->getChildAt(1), st->getCharLayer().get());
    ASSERT_NE(st->getStageBg(), nullptr);
    EXPECT_EQ(st->getStageBg()->numChildren(), 2u);
  };
  leftOut();
  for (int i = 0; i < 10; ++i) st->updateStage(-15);
  // Ten calls at -15 bring the near layer to -10, one pixel a call, so the background moves even
  // while it is left out.
  EXPECT_FLOAT_EQ(st->getStageBg()->getNearLayer()->x, -10);

  st->changeStage(SD::STAGE_FLOREST);
  for (int n = 1; n <= 25; ++n) frame(-15);
  leftOut();
}

TEST_F(StageManagerTest, ARestartBeforeTheSwapGetsTheNextPierListAndEndsFullyOpaque) {
  st->initStage();
  st->changeStage(SD::STAGE_FLOREST);
  for (int n = 1; n <= 10; ++n) frame(-15);
  ASSERT_NEAR(st->getScrollerLayer()->alpha, 0.5, 1e-6);

  // The run restarts: a new catalogue, whose pier list is easy.
  const auto expected = catalogueLists({SD::STAGE_PIER, SD::STAGE_PIER});
  platform::Platform::get().random().seed(SEED);
  st->initStage();
  EXPECT_EQ(idsOf(st->getStageGround()), expected[0]);
  EXPECT_TRUE(st->isChangingStage());
  EXPECT_FLOAT_EQ(st->getStageBg()->alpha, 1);  // a new background; the scroller layer keeps its fade
  EXPECT_NEAR(st->getScrollerLayer()->alpha, 0.5, 1e-6);

  for (int n = 11; n <= 24; ++n) frame(-15);
  // The new background began at 1 and faded in frames 11 to 19: 1 - 9 * 0.05 = 0.55. The scroller
  // layer went on from 0.5 and reached 0.05 in those same nine frames.
  EXPECT_NEAR(st->getStageBg()->alpha, 0.55, 1e-6);
  EXPECT_NEAR(st->getScrollerLayer()->alpha, 0.05, 1e-6);
  frame(-15);
  // The swap follows the restart's pier: the next pier list, normal now.
  EXPECT_EQ(st->getCurrentStage(), SD::STAGE_PIER);
  // The restart set the stage back to the pier but left the running change alone, so frame 25
  // still swaps and draws the second list of the new catalogue instead of the forest.
  EXPECT_EQ(idsOf(st->getStageGround()), expected[1]);
  for (int n = 26; n <= 61; ++n) frame(-15);
  EXPECT_FALSE(st->isChangingStage());
  EXPECT_EQ(st->getStageBg()->alpha, 1);
  EXPECT_EQ(st->getScrollerLayer()->alpha, 1);
}

TEST_F(StageManagerTest, ARestartAfterTheSwapKeepsItsListAndTheChangeStillEndsFullyOpaque) {
  st->initStage();
  st->changeStage(SD::STAGE_FLOREST);
  // Frame 40 lies after the swap at frame 25, with the fade back in half done.
  for (int n = 1; n <= 40; ++n) frame(-15);
  st->initStage();
  const std::vector<ScrollBlockPtr> restarted = st->getStageGround();
  EXPECT_EQ(st->getStageBg()->alpha, 1);
  for (int n = 41; n <= 61; ++n) frame(-15);
  EXPECT_FALSE(st->isChangingStage());
  // The remaining frames just finish the fade; a second swap would have replaced these cells.
  EXPECT_EQ(st->getStageGround(), restarted);
  EXPECT_EQ(st->getStageBg()->alpha, 1);
  EXPECT_EQ(st->getScrollerLayer()->alpha, 1);
  // Idle again: the next change can begin.
  st->setStageGround(groundCells(5));
  // Five cells are already fewer than the nine that start a change, so the first scroll begins
  // one. It could not if the old change were still marked as running.
  st->updateStage(-15);
  EXPECT_TRUE(st->isChangingStage());
}

TEST_F(StageManagerTest, DisposeDropsTheStageAndStopsAChangeUnderWay) {
  st->initStage();
  st->updateStage(-15);
  st->changeStage(SD::STAGE_FLOREST);
  frame(-15);
  // A weak pointer watches the root without keeping it alive, so finding it afterwards shows that
  // the display stage still holds it.
  const std::weak_ptr<display::Container> stageSp = st->getStageSp();
  st->dispose();
  EXPECT_TRUE(st->getStageGround().empty());
  EXPECT_TRUE(st->getOnStageGround().empty());
  EXPECT_EQ(st->getStageSp(), nullptr);
  EXPECT_FALSE(st->isChangingStage());
  ASSERT_FALSE(stageSp.expired());  // still in the test's stage, as a screen's root would hold it
  EXPECT_EQ(stageSp.lock()->numChildren(), 0u);
  stage->dispatchEnterFrame();
  // The one frame before dispose() made the count 1. It stays there, so the fade step no longer
  // runs although the root is still in the display stage.
  EXPECT_EQ(st->getTimeCount(), 1u);
}

TEST_F(StageManagerTest, TraceDescribesTheScrollerAndItsWindow) {
  st->initStage();
  st->setStageGround(groundCells(30));
  st->updateStage(-15);
  automation::Json line;
  automation::JsonStateSink(line).putObject("stage", [&](StateSink& state) { st->trace(state); });
  const std::string text = line.dump();
  // The width is read from a cell and cut to a whole number, since std::to_string on a floating
  // value would add decimals that the trace does not write.
  const std::string width = std::to_string(static_cast<int>(st->getStageGround()[0]->width));
  // Searches for the opening part instead of comparing the whole text, because how many cells
  // follow in the window depends on their width.
  EXPECT_NE(text.find("{\"stage\":{\"currentStage\":1,\"currentScrollPos\":0,\"changingStage\":false,\"timeCount\":0,"
                      "\"stageSpeed\":-15,\"length\":30,\"alpha\":1,\"window\":[{\"x\":-15,\"width\":" +
                      width + ",\"ground\":1001,\"obj\":10,\"item\":50},"),
            std::string::npos)
      << text;
}

}  // namespace
