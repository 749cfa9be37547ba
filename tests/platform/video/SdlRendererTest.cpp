/*
 * Checks when the renderer lets go of its copy of a texture and that the copy returns when needed.
 * Each test draws lists of textures into an offscreen renderer and then asks which copies it still
 * holds. Two things lead to a release here: a long run of draws that leave a texture out, and a
 * single draw that brings in a large amount of new texture data. Textures without a pack are kept
 * in both cases, since the pack is what a later upload reads from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/art/ArtPixelPack.h"
#include "platform/display/RenderQueue.h"
#include "platform/display/Texture.h"
#include "platform/video/sdl/SdlRenderer.h"

namespace {

using video::SdlRenderer;

// Big enough to be let go while unused.
constexpr int SIDE = 320;
// At four bytes a pixel this is 320 * 320 * 4 = 409,600 bytes.
static_assert(std::size_t{SIDE} * SIDE * 4 >= SdlRenderer::RELEASE_MIN_BYTES);

// Makes an opaque texture whose colours are scattered by the multiplication. The seed shifts every
// pixel, so two textures with different seeds from this file differ everywhere and a wrong upload
// shows in a pixel comparison.
std::shared_ptr<display::Texture> patterned(std::uint32_t seed, int side, bool pack) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (std::size_t index = 0; index < argb.size(); ++index) {
    argb[index] = 0xff000000u | ((static_cast<std::uint32_t>(index) * 2654435761u + seed) & 0x00ffffffu);
  }
  auto texture = std::make_shared<display::Texture>(side, side, std::move(argb));
  if (pack) texture->pack(art::ArtPixelPack::get());
  return texture;
}

class IdleCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!art::ArtPixelPack::available()) GTEST_SKIP() << "built without the codec";
    std::string error;
    renderer = SdlRenderer::createOffscreen(SIDE, SIDE, error);
    ASSERT_TRUE(renderer) << error;
  }

  // Places each texture at the top left in its own pixel size, so later ones cover earlier ones.
  // An empty list is still a draw, which the tests use to let idle time pass.
  void draw(const std::vector<const display::Texture*>& textures) {
    display::RenderQueue queue;
    for (const display::Texture* texture : textures) {
      const display::Rect whole{0, 0, static_cast<float>(texture->pixelWidth()), static_cast<float>(texture->pixelHeight())};
      queue.push({texture, whole, whole});
    }
    renderer->draw(queue, 0x000000);
  }

  std::vector<std::uint32_t> picture() {
    std::vector<std::uint32_t> argb;
    int width = 0;
    int height = 0;
    EXPECT_EQ(renderer->readPixels(argb, width, height), "");
    return argb;
  }

  std::unique_ptr<SdlRenderer> renderer;
};

TEST_F(IdleCopies, OnlyLargePackedCopiesLeftUndrawnAreLetGoAndComeBackWithTheSamePixels) {
  auto left = patterned(1, SIDE, true);        // the screen that is left
  auto stillShown = patterned(2, SIDE, true);  // drawn now and then, like an animation frame
  auto small = patterned(3, 16, true);
  auto plain = patterned(4, SIDE, false);      // no pack to upload it again from
  draw({left.get(), small.get(), plain.get(), stillShown.get()});
  // Drawn alone because stillShown covered it in the draw before; the later comparison needs a
  // picture of this texture only.
  draw({left.get()});
  const auto firstPicture = picture();

  // Idle time is counted in draws, not in seconds. The loop makes exactly the idle span of draws
  // without left, while stillShown appears in draws 0, 10, 20 and so on.
  for (std::uint64_t drawn = 0; drawn < SdlRenderer::IDLE_DRAWS_BEFORE_RELEASE; ++drawn) {
    if (drawn % 10 == 0) {
      draw({stillShown.get()});
    } else {
      draw({});
    }
  }
  EXPECT_FALSE(renderer->holdsCopyOf(*left));
  EXPECT_TRUE(renderer->holdsCopyOf(*stillShown)) << "drawn within the idle span";
  EXPECT_TRUE(renderer->holdsCopyOf(*small));
  EXPECT_TRUE(renderer->holdsCopyOf(*plain));
  EXPECT_TRUE(left->isPacked()) << "the pack stays for the next upload";

  // Uploaded again within the draw that shows it.
  draw({left.get()});
  EXPECT_TRUE(renderer->holdsCopyOf(*left));
  EXPECT_EQ(picture(), firstPicture);
}

TEST_F(IdleCopies, ACopyNeverDrawnAgainStaysReleased) {
  auto gone = patterned(5, SIDE, true);
  auto shown = patterned(6, SIDE, true);
  draw({gone.get(), shown.get()});
  const std::size_t both = renderer->gpuTextureCount();
  for (std::uint64_t drawn = 0; drawn < 3 * SdlRenderer::IDLE_DRAWS_BEFORE_RELEASE; ++drawn) {
    draw({shown.get()});
    // By now gone has been left out of one draw more than the idle span. The same count after
    // three spans shows that nothing uploaded it again and that shown was not dropped.
    if (drawn == SdlRenderer::IDLE_DRAWS_BEFORE_RELEASE) {
      EXPECT_EQ(renderer->gpuTextureCount(), both - 1);
    }
  }
  EXPECT_FALSE(renderer->holdsCopyOf(*gone));
  EXPECT_TRUE(renderer->holdsCopyOf(*shown));
  EXPECT_EQ(renderer->gpuTextureCount(), both - 1);
}

}  // namespace

namespace {

// A new screen's worth of uploads in one draw: what that draw leaves out goes before it uploads.
TEST_F(IdleCopies, ANewScreenReplacesTheCopiesItDoesNotDraw) {
  constexpr int SCREEN_SIDE = 1024;
  // 1024 * 1024 * 4 is 4,194,304 bytes, so one such texture is enough to count as a screen change.
  static_assert(std::size_t{SCREEN_SIDE} * SCREEN_SIDE * 4 >= SdlRenderer::SCREEN_CHANGE_BYTES);
  auto oldScreen = patterned(7, SIDE, true);
  auto underPopup = patterned(8, SIDE, true);
  auto plain = patterned(9, SIDE, false);
  auto popup = patterned(10, SCREEN_SIDE, true);
  auto newScreen = patterned(11, SCREEN_SIDE, true);
  draw({oldScreen.get(), underPopup.get(), plain.get()});

  // oldScreen was drawn just one draw ago, so its release here comes from the size of the upload
  // and not from idling.
  draw({underPopup.get(), popup.get()});  // a popup over what is still shown
  EXPECT_TRUE(renderer->holdsCopyOf(*underPopup));
  EXPECT_TRUE(renderer->holdsCopyOf(*popup));
  EXPECT_FALSE(renderer->holdsCopyOf(*oldScreen)) << "left out of a draw that brought a screen's worth";
  EXPECT_TRUE(renderer->holdsCopyOf(*plain)) << "no pack to upload it again from";

  draw({newScreen.get()});
  EXPECT_TRUE(renderer->holdsCopyOf(*newScreen));
  EXPECT_FALSE(renderer->holdsCopyOf(*underPopup));
  EXPECT_FALSE(renderer->holdsCopyOf(*popup));

  // Small new textures are no new screen: nothing goes.
  auto small = patterned(12, 16, true);
  draw({small.get()});
  EXPECT_TRUE(renderer->holdsCopyOf(*newScreen));
  // Bringing back a 320-pixel texture is an upload too, but not one large enough to push out
  // newScreen.
  draw({oldScreen.get()});
  EXPECT_TRUE(renderer->holdsCopyOf(*oldScreen));
  EXPECT_TRUE(renderer->holdsCopyOf(*newScreen));
}

}  // namespace
