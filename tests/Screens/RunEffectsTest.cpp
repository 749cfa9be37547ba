/*
 * Steps a run frame by frame on cells laid by the test and reads what the screen shows after a
 * frame: visibility, alpha, texture, position and drawing order. The loops run on the hero's own
 * counters or on an effect's visibility, so expected values follow the run's state and not a
 * separate clock. Most tests share a fixture whose hero and aura are references into its
 * PlayHarness. The sky test builds its own harness, because it sets the background option before
 * starting the stage, and puts the option back at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GameData/StagesData.h"
#include "Manager/AssetsManager.h"
#include "Module/ControlFade.h"
#include "Module/HudFlash.h"
#include "Screens/PlayTestSupport.h"

// What the run shows beyond its rules: the power-mode aura, the crash flash, the faded touch buttons,
// the sky behind a stage change and the score's plate, frame by frame in this process.
namespace {

using play_test::cells;
using play_test::PlayHarness;
using play_test::plainGround;
using SB = ScrollBlock;
using A = AssetsManager;

constexpr unsigned G = SB::OFFICE_GROUND;
constexpr unsigned NO = SB::OBJ_NO;
constexpr unsigned NONE = SB::ITEM_NO;
constexpr double MAX_HP = 1100;

display::TexturePtr effect(unsigned entry) { return (*A::getInstance().getTextureVector(A::RUN_EFFECTS_VET))[entry]; }

// Applies only translation and scale, so the result holds for unrotated objects. With tx 100, sx 2
// and a local box from -5 with width 10, the global box starts at 90 and is 20 wide.
display::Rect globalBox(const display::DisplayObject& object) {
  const display::Transform t = object.globalTransform();
  const display::Rect box = object.localBounds();
  return {t.tx + box.x * t.sx, t.ty + box.y * t.sy, box.width * t.sx, box.height * t.sy};
}

class RunEffectsTest : public ::testing::Test {
 protected:
  // Must stay the first member: hero and aura are initialised from it in declaration order.
  PlayHarness play;
  CharObject& hero = play.hero();
  const PowerAura& aura = play.screen->getPowerAura();
};

TEST_F(RunEffectsTest, TheAuraGlowsThroughPowerModeOnShownAndHiddenFramesThenFadesOverTheInvincibleFrames) {
  play.freeze();
  // The eighth QuibPowa lies across the running hero.
  play.lay(cells({{G, NO, SB::ITEM_NP_LOW}}), 160);
  hero.currentQuibs = 7;
  ASSERT_FALSE(aura.visible);
  play.frame();
  // The pickup frame has already counted both down once, from 120 and 144. The difference of 24 is
  // the stretch of invincibility that outlasts power mode.
  ASSERT_EQ(hero.quibPowaCount, 119);
  ASSERT_EQ(hero.invicibleCount, 143u);

  // The hero blinks while invincible. Both flags must end up true, or the loop would not have
  // shown that the aura stays visible on the frames that hide the hero.
  bool sawHidden = false, sawShown = false;
  while (hero.quibPowaCount > 0) {
    SCOPED_TRACE("power frames left " + std::to_string(hero.quibPowaCount));
    EXPECT_TRUE(aura.visible);
    EXPECT_FLOAT_EQ(aura.alpha, 1);
    (hero.getMC()->visible ? sawShown : sawHidden) = true;
    // Around the hero, under it in the character layer.
    const display::Rect glow = globalBox(aura), body = globalBox(*hero.getMC());
    // Centres are compared, not edges, so the glow may be larger than the hero.
    EXPECT_FLOAT_EQ(glow.x + glow.width / 2, body.x + body.width / 2);
    EXPECT_FLOAT_EQ(glow.y + glow.height / 2, body.y + body.height / 2);
    // A lower child index is drawn earlier, which puts the aura beneath the hero; the comparison
    // needs both to have the same parent.
    EXPECT_LT(aura.parent()->getChildIndex(&aura), aura.parent()->getChildIndex(hero.getMC().get()));
    play.frame();
  }
  EXPECT_TRUE(sawShown);
  EXPECT_TRUE(sawHidden);

  // The invincible frames after power mode: 24 of them, the glow a little fainter on each.
  ASSERT_EQ(hero.invicibleCount, 24u);
  float previous = 1;
  while (hero.invicibleCount > 0) {
    SCOPED_TRACE("invincible frames left " + std::to_string(hero.invicibleCount));
    EXPECT_TRUE(aura.visible);
    // The first of these frames gives 24 / 25 = 0.96 and the last 1 / 25 = 0.04. Dividing by 25
    // makes the fade start below the full alpha of 1, as the strict comparison with previous
    // demands.
    EXPECT_FLOAT_EQ(aura.alpha, static_cast<float>(hero.invicibleCount) / 25);
    EXPECT_LT(aura.alpha, previous);
    previous = aura.alpha;
    play.frame();
  }
  EXPECT_FALSE(aura.visible);
  play.frames(5);
  EXPECT_FALSE(aura.visible);
}

// Invincibility alone must not light the aura; it has to come from power mode. The count is 29
// after frame 0 and 0 after frame 29, and frame 30 crashes again, so 31 frames cover a whole blink
// and the start of the next.
TEST_F(RunEffectsTest, ACrashBlinkHasNoAura) {
  play.freeze();
  play.lay(cells({{G, NO, NONE}, {G, NO, NONE}, {G, SB::OBJ_PC, NONE}}));
  for (int n = 0; n < 31; ++n) {
    play.frame();
    EXPECT_FALSE(aura.visible) << "frame " << n << ", invincible " << hero.invicibleCount;
  }
}

TEST_F(RunEffectsTest, ADeadHeroHasNoAuraAndPlayAgainShowsItOnceMoreWithThePowerFramesCarriedOver) {
  play.lay(plainGround(40));
  play.frames(3);
  hero.quibPowaCount = 50;
  hero.invicibleCount = 60;
  play.frame();
  EXPECT_TRUE(aura.visible);
  hero.currentHP = 0;
  // Health is already zero when this frame begins, so the frame ends the run and the aura goes
  // with it, although power frames remain.
  play.frame();
  ASSERT_FALSE(hero.alive);
  EXPECT_FALSE(aura.visible);
  play.frames(3);
  EXPECT_FALSE(aura.visible);
  ASSERT_TRUE(play.tap("btnPlay"));
  play.frame();
  // The count was 48 at death (50, less two frames) and play again does not clear it. Power mode
  // therefore resumes, and the aura returns at full alpha instead of fading.
  ASSERT_GT(hero.quibPowaCount, 0);
  EXPECT_TRUE(aura.visible);
  EXPECT_FLOAT_EQ(aura.alpha, 1);
}

TEST_F(RunEffectsTest, ACrashFlashesTheHealthBarRedForAFewFramesWhileTheFillKeepsItsWidth) {
  play.freeze();
  play.lay(cells({{G, NO, NONE}, {G, NO, NONE}, {G, SB::OBJ_PC, NONE}}));
  const HudFlash& flash = play.screen->getCrashFlash();
  const display::DisplayObject* fill = play.named("hpBarBar");
  ASSERT_NE(fill, nullptr);
  EXPECT_FALSE(flash.visible);
  play.frame();
  ASSERT_DOUBLE_EQ(hero.currentHP, MAX_HP - 200);
  // Over the health bar, drawn above its parts.
  EXPECT_EQ(flash.texture(), effect(A::FX_CRASH_FLASH));
  EXPECT_FLOAT_EQ(flash.x, 10);
  EXPECT_FLOAT_EQ(flash.y, 46);
  EXPECT_GT(flash.parent()->getChildIndex(&flash), flash.parent()->getChildIndex(play.named("hpBarHand")));
  // Starts above the full alpha of 1, so the first comparison passes whatever the flash begins
  // with.
  float previous = 2;
  unsigned shown = 0;
  while (flash.visible) {
    ++shown;
    EXPECT_LT(flash.alpha, previous);
    previous = flash.alpha;
    // 900 / 1100 * 120 is about 98.2. The frozen run does not drain health, so the width must stay
    // the same on all these frames.
    EXPECT_FLOAT_EQ(fill->width(), static_cast<float>((MAX_HP - 200) / MAX_HP * 120));
    play.frame();
  }
  // The crash frame is included in this number, so the flash is seen on one frame fewer than
  // FRAMES.
  EXPECT_EQ(shown, HudFlash::FRAMES - 1);
}

// Without freeze() health drains by 0.3 a frame, 12 over these 40 frames. The flash must answer a
// crash, not the mere loss of health.
TEST_F(RunEffectsTest, HealthDrainingAwayNeverFlashes) {
  play.lay(plainGround(60));
  for (int n = 0; n < 40; ++n) {
    play.frame();
    EXPECT_FALSE(play.screen->getCrashFlash().visible) << "frame " << n;
  }
  EXPECT_LT(hero.currentHP, MAX_HP);
}

TEST_F(RunEffectsTest, TheTouchButtonsFadeAfterTheFirstKeyOfARunAndComeBackOnATouch) {
  play.lay(plainGround(80));
  auto* jump = play.named("btnJump");
  auto* slide = play.named("btnSlice");
  ASSERT_TRUE(jump && slide);
  play.frames(12);
  EXPECT_FLOAT_EQ(jump->alpha, 1) << "no key yet";
  play.key(display::Key::SPACE, true);
  play.key(display::Key::SPACE, false);
  play.frame();
  EXPECT_LT(jump->alpha, 1) << "the fade starts at once";
  EXPECT_GT(jump->alpha, ControlFade::FADED_ALPHA) << "and takes a few frames";
  play.frames(12);
  EXPECT_NEAR(jump->alpha, 0.35, 1e-6);
  EXPECT_NEAR(slide->alpha, 0.35, 1e-6);
  // Gives the hero time to be running again after SPACE, so that the jump seen below can come only
  // from the tap.
  play.frames(20);
  // A touch on either button brings both back, and still acts.
  ASSERT_EQ(hero.currentAction, CharObject::ACTION_RUNNING);
  ASSERT_TRUE(play.tap("btnJump"));
  EXPECT_FLOAT_EQ(jump->alpha, 1);
  EXPECT_FLOAT_EQ(slide->alpha, 1);
  EXPECT_EQ(hero.currentAction, CharObject::ACTION_JUMP);
  play.frames(5);
  EXPECT_FLOAT_EQ(jump->alpha, 1);
  // The next key fades them again; a new run brings them back until its own first key.
  play.key(display::Key::DOWN, true);
  play.frames(12);
  EXPECT_NEAR(slide->alpha, 0.35, 1e-6);
  play.key(display::Key::DOWN, false);
  hero.currentHP = 0;
  play.frame();
  ASSERT_TRUE(play.tap("btnPlay"));
  // Twelve frames were enough for a full fade above, so an alpha of 1 after as many shows that no
  // fade has begun.
  play.frames(12);
  EXPECT_FLOAT_EQ(jump->alpha, 1);
  EXPECT_FLOAT_EQ(slide->alpha, 1);
}

struct SkyCase {
  const char* name;
  bool backgroundOn;
  unsigned target;
  // Entry in the run effects' texture vector. With the background off it is not read, because no
  // sky may exist then.
  unsigned swatch;
};

class StageSkyTest : public ::testing::TestWithParam<SkyCase> {};

TEST_P(StageSkyTest, TheIncomingStagesSkyLiesBehindTheFadingLayersForTheWholeChange) {
  const SkyCase& c = GetParam();
  PlayHarness play;
  const bool backgroundWas = play.gd.backGroundOn;
  play.gd.backGroundOn = c.backgroundOn;
  play.screen->getStageManager().initStage();
  play.lay(plainGround(200));
  play.frames(3);
  EXPECT_EQ(play.named("stageSky"), nullptr) << "no change, no sky";
  play.screen->getStageManager().changeStage(c.target);
  // The sky must be there on frames 1 to 61. The 62nd, stepped after the loop, ends the change and
  // removes the sky in the same frame.
  for (unsigned n = 1; n <= 61; ++n) {
    play.frame();
    SCOPED_TRACE("change frame " + std::to_string(n));
    // The sky is looked up afresh on each frame. When it is absent the cast of a null pointer
    // gives null, which is what the black stage expects.
    const auto* sky = dynamic_cast<const display::Image*>(play.named("stageSky"));
    if (!c.backgroundOn) {
      EXPECT_EQ(sky, nullptr) << "the player chose a black stage";
      continue;
    }
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->texture(), effect(c.swatch));
    const display::Rect box = globalBox(*sky);
    EXPECT_FLOAT_EQ(box.x, 0);
    EXPECT_FLOAT_EQ(box.y, 0);
    EXPECT_FLOAT_EQ(box.width, 800);
    EXPECT_FLOAT_EQ(box.height, 480);
    EXPECT_FLOAT_EQ(sky->alpha, 1);
    EXPECT_LT(play.root->getChildIndex(sky), play.root->getChildIndex(play.screen->getStage().getStageSp().get()));
  }
  play.frame();
  EXPECT_FALSE(play.screen->getStage().isChangingStage());
  EXPECT_EQ(play.named("stageSky"), nullptr);
  play.gd.backGroundOn = backgroundWas;
}

const SkyCase SKY_CASES[] = {
    {"toTheForest", true, StagesData::STAGE_FLOREST, A::FX_SKY_FOREST},
    {"toTheOffice", true, StagesData::STAGE_PIER, A::FX_SKY_OFFICE},
    {"backgroundOff", false, StagesData::STAGE_FLOREST, A::FX_SKY_FOREST},
};

INSTANTIATE_TEST_SUITE_P(Changes, StageSkyTest, ::testing::ValuesIn(SKY_CASES),
                         [](const ::testing::TestParamInfo<SkyCase>& info) { return std::string(info.param.name); });

TEST_F(RunEffectsTest, ThePointsSitLargeOnADarkPlateDirectlyUnderTheScoreCaption) {
  const display::DisplayObject* caption = play.named("scoreImg");
  const display::DisplayObject* plate = play.named("scorePlate");
  const display::DisplayObject* points = play.named("pointsLabel");
  ASSERT_TRUE(caption && plate && points);
  const display::Rect pill = globalBox(*caption), backing = globalBox(*plate), label = globalBox(*points);
  // Directly under the pill, no wider than it, and wholly on the plate that is drawn beneath it.
  EXPECT_NEAR(backing.y, pill.bottom(), 2.5);
  EXPECT_FLOAT_EQ(backing.x, pill.x);
  EXPECT_FLOAT_EQ(backing.width, pill.width);
  EXPECT_GE(label.x, backing.x);
  EXPECT_LE(label.right(), backing.right());
  EXPECT_GE(label.y, backing.y);
  EXPECT_LE(label.bottom(), backing.bottom());
  EXPECT_LT(play.root->getChildIndex(plate), play.root->getChildIndex(points));
  EXPECT_EQ(dynamic_cast<const display::Image*>(plate)->texture(), effect(A::FX_SCORE_PLATE));
}

}  // namespace
