/*
 * Exercises the art catalogue against small generated art: loading groups, handing out vectors and
 * ranges, recording errors, unloading, and rasterising again at another scale. The catalogue and
 * the platform are shared by the whole process, so the fixture points the assets folder at a
 * temporary directory, empties the catalogue before and after each test and puts the old folder
 * back. For the same reason the tests that change the render scale return it to 1. Rescaling runs
 * in the background, and awaitRescale polls until new pixels are swapped in or the work ends
 * without any.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "Manager/AssetsManager.h"
#include "helpers/ArtFixtures.h"
#include "helpers/GameProcess.h"
#include "platform/Platform.h"
#include "platform/display/Font.h"

using A = AssetsManager;
using testing_support::TempDir;

namespace {

// Remembers which GPU copies the catalogue let go.
struct RecordingCache : display::TextureCache {
  // A set, since it only matters whether an id was evicted, not how often or in which order.
  std::set<std::uint64_t> evicted;
  void evict(std::uint64_t textureId) override { evicted.insert(textureId); }
};

// A catalogue over small fixture art: entry e of every vector is e + 1 wide.
struct AssetsManagerTest : ::testing::Test {
  TempDir dir;
  // Read while the fixture is constructed, before SetUp changes the folder, so that TearDown has
  // the old value to put back.
  std::filesystem::path previousAssets = platform::Platform::get().assetsDir();
  A& assets = A::getInstance();

  void SetUp() override {
    testing_support::writeCatalogueAssets(dir.path());
    platform::Platform::get().setAssetsDir(dir.path());
    // Drops whatever an earlier test loaded, and a load error it may have left behind.
    assets.unloadData();
  }
  void TearDown() override {
    assets.unloadData();
    platform::Platform::get().setAssetsDir(previousAssets);
  }
  void writeArt(const std::string& symbol, const std::string& svg) {
    testing_support::writeFile(dir / "art" / (symbol + ".svg"), svg);
  }
  static std::vector<unsigned> allGroups() {
    return {A::LOAD_STAGE_START, A::LOAD_STAGE_SELECT, A::LOAD_STAGE_GAME, A::LOAD_CHAR_QUIB, A::LOAD_CHAR_VELMA,
            A::LOAD_CHAR_ROBO, A::LOAD_CHAR_GIMLI, A::LOAD_PET_SABER};
  }
};

TEST_F(AssetsManagerTest, WithoutARangeTheCatalogueHandsOutItsOwnVector) {
  assets.loadData(A::LOAD_STAGE_GAME);
  auto office = assets.getTextureVector(A::STAGE_OFFICE);
  ASSERT_TRUE(office);
  EXPECT_EQ(assets.getTextureVector(A::STAGE_OFFICE), office);
  EXPECT_EQ(assets.getTextureVector(A::STAGE_OFFICE, 0, 0), office);
  EXPECT_EQ(assets.getTextureVector(A::STAGE_OFFICE, 5, 0), office);  // last 0: the whole vector, whatever first is
  ASSERT_EQ(office->size(), 20u);
  for (std::size_t entry = 0; entry < office->size(); ++entry) EXPECT_EQ((*office)[entry]->width(), static_cast<int>(entry + 1));
}

TEST_F(AssetsManagerTest, ARangeIsANewVectorOfThoseEntriesInOrder) {
  assets.loadData(A::LOAD_STAGE_GAME);
  auto office = assets.getTextureVector(A::STAGE_OFFICE);
  ASSERT_TRUE(office);
  // Both ends are inclusive: 4 to 7 gives 7 - 4 + 1 = 4 entries, and 19 is the last of the 20. The
  // case 0 to 19 covers everything and is still a new vector, unlike a last of 0, which hands out
  // the catalogue's own.
  struct Case {
    unsigned first, last;
  } cases[] = {{4, 7}, {2, 2}, {0, 19}, {19, 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.last));
    auto range = assets.getTextureVector(A::STAGE_OFFICE, c.first, c.last);
    ASSERT_TRUE(range);
    EXPECT_NE(range, office);
    EXPECT_NE(range, assets.getTextureVector(A::STAGE_OFFICE, c.first, c.last));  // a new one at every call
    ASSERT_EQ(range->size(), c.last - c.first + 1);
    for (std::size_t i = 0; i < range->size(); ++i) EXPECT_EQ((*range)[i], (*office)[c.first + i]);
    range->clear();  // the caller's own: the catalogue's vector is untouched
    EXPECT_EQ(office->size(), 20u);
  }
}

TEST_F(AssetsManagerTest, IdentifiersNoGroupBuiltGiveNothing) {
  assets.loadData(A::LOAD_STAGE_GAME);
  assets.loadData(A::LOAD_STAGE_START);
  // BG_START belongs to a group loaded above, but it is kept as a single texture, so the vector
  // lookup finds nothing for it. The last check of this test finds it with getTexture.
  for (unsigned id : {A::BTN_START, A::BTN_SOUND_VET, A::BTN_MUSIC_VET, A::BG_START, A::SPRITE_QUIB_VET,
                      A::BG_SELECT_CHAR_VET, 0u, 4242u}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(assets.getTextureVector(id));
    EXPECT_FALSE(assets.getTextureVector(id, 1, 2));
  }
  // The two lookups do not overlap: STAGE_OFFICE is loaded, yet as a vector, so getTexture has
  // nothing for it.
  for (unsigned id : {A::BTN_START, A::STAGE_OFFICE, 4242u}) EXPECT_FALSE(assets.getTexture(id)) << id;
  EXPECT_TRUE(assets.getTexture(A::BG_START));
}

TEST_F(AssetsManagerTest, EachGroupBuildsExactlyItsOwnEntries) {
  for (unsigned group : allGroups()) {
    SCOPED_TRACE("group " + std::to_string(group));
    // Without this, entries of the groups loaded in earlier rounds would still be found and fail
    // the check for entries that are not of this group.
    assets.unloadData();
    assets.loadData(group);
    EXPECT_FALSE(assets.loadError()) << assets.loadError()->message();
    for (const A::Entry& entry : A::catalogue()) {
      const bool mine = entry.group == group;
      // The start image is the one entry held as a single texture, so it is asked for with
      // getTexture and skips the vector checks.
      if (entry.id == A::BG_START) {
        EXPECT_EQ(static_cast<bool>(assets.getTexture(entry.id)), mine);
        continue;
      }
      auto vector = assets.getTextureVector(entry.id);
      EXPECT_EQ(static_cast<bool>(vector), mine) << entry.name;
      if (vector) {
        // The fixture art has just the frames the catalogue asks for, so the sizes match exactly.
        // The minimum is no upper limit: a sheet with more frames gives a longer vector, as the
        // reload test shows.
        EXPECT_EQ(vector->size(), entry.minimumFrames) << entry.name;
      }
    }
  }
}

TEST_F(AssetsManagerTest, AValueThatNamesNoGroupBuildsNothing) {
  // Nothing is unloaded between the numbers, so whatever one of them built would still be found in
  // a later round. An unknown group is not recorded as an error either.
  for (unsigned group : {2u, 4u, 14u, 21u, 100u, 5000u}) {
    assets.loadData(group);
    for (const A::Entry& entry : A::catalogue()) {
      EXPECT_FALSE(assets.getTextureVector(entry.id)) << group << " " << entry.name;
      EXPECT_FALSE(assets.getTexture(entry.id)) << group << " " << entry.name;
    }
  }
  EXPECT_FALSE(assets.loadError());
}

TEST_F(AssetsManagerTest, LoadingAGroupAgainBuildsItAgainAndReplacesItsEntries) {
  assets.loadData(A::LOAD_CHAR_QUIB);
  auto before = assets.getTextureVector(A::SPRITE_QUIB_VET);
  ASSERT_TRUE(before);
  // Two frames more than the 39 of the fixture sheet, so the size alone tells a vector read from
  // the file again from a remembered one.
  writeArt("MEDIA_QuibSheet", testing_support::numberedFramesSvg(41));
  assets.loadData(A::LOAD_CHAR_QUIB);
  auto after = assets.getTextureVector(A::SPRITE_QUIB_VET);
  ASSERT_TRUE(after);
  EXPECT_NE(after, before);
  EXPECT_EQ(after->size(), 41u);    // read from the file again
  EXPECT_NE((*after)[0], (*before)[0]);
  EXPECT_EQ(before->size(), 39u);  // a caller's old vector stays whole
}

TEST_F(AssetsManagerTest, TheGameGroupRegistersTheBitmapFontUnderItsFaceName) {
  // The font registry is shared as well and keeps its fonts when the art is unloaded. Clearing it
  // makes sure that the font found below was registered by this load.
  display::FontRegistry::get().clear();
  assets.loadData(A::LOAD_STAGE_GAME);
  display::Font* font = display::FontRegistry::get().find("bitFont");
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->layout("1234", 20, 0xffffffff, 0).quads.empty());
}

TEST_F(AssetsManagerTest, TheFirstArtThatCannotBeBuiltIsRecordedAndBuildsNothing) {
  // One sheet is broken in each of the two groups: the popup background has 2 frames where 3 are
  // needed, and the character's sheet is gone. Both loads fail in part, but loadError() keeps the
  // first failure, so the order of the two loadData calls decides which symbol is expected.
  writeArt("MEDIA_PopupBg", testing_support::numberedFramesSvg(2));
  std::filesystem::remove(dir / "art" / "MEDIA_QuibSheet.svg");
  assets.loadData(A::LOAD_STAGE_GAME);
  assets.loadData(A::LOAD_CHAR_QUIB);
  ASSERT_TRUE(assets.loadError());
  EXPECT_EQ(assets.loadError()->symbol, "MEDIA_PopupBg");
  EXPECT_EQ(assets.loadError()->file, dir / "art" / "MEDIA_PopupBg.svg");
  EXPECT_NE(assets.loadError()->reason.find("needs at least 3"), std::string::npos) << assets.loadError()->reason;
  EXPECT_FALSE(assets.getTextureVector(A::BG_POPUP_VET));
  EXPECT_FALSE(assets.getTextureVector(A::SPRITE_QUIB_VET));
  EXPECT_TRUE(assets.getTextureVector(A::STAGE_OFFICE));  // the rest of the group is there
  assets.unloadData();
  EXPECT_FALSE(assets.loadError());
}

TEST_F(AssetsManagerTest, ABrokenBitmapFontIsRecordedWithItsFile) {
  // The font element is never closed, so the descriptor cannot be parsed.
  testing_support::writeFile(dir / "fonts" / "bitFont.fnt", "<font><info face='bitFont' size='32'/>");
  assets.loadData(A::LOAD_STAGE_GAME);
  ASSERT_TRUE(assets.loadError());
  EXPECT_EQ(assets.loadError()->file, dir / "fonts" / "bitFont.fnt");
  EXPECT_NE(assets.loadError()->reason.find("malformed descriptor"), std::string::npos) << assets.loadError()->reason;
}

TEST_F(AssetsManagerTest, UnloadDataReleasesEveryVectorAndForgetsEverything) {
  RecordingCache cache;
  auto* previousCache = platform::Platform::get().textureCache();
  for (unsigned group : allGroups()) assets.loadData(group);
  ASSERT_FALSE(assets.loadError());
  // Hold every texture, so only the catalogue's release (not a texture's end) reaches the cache.
  std::vector<display::TexturePtr> held;
  for (const A::Entry& entry : A::catalogue()) {
    // For the start image this lookup gives null, which is why it is fetched and held separately
    // below.
    if (auto vector = assets.getTextureVector(entry.id)) held.insert(held.end(), vector->begin(), vector->end());
  }
  display::TexturePtr start = assets.getTexture(A::BG_START);
  ASSERT_TRUE(start);

  // The recorder is in place only around unloadData, so it sees the evictions of the unload and no
  // others. It is a local object, so the previous cache has to be back before the test ends.
  platform::Platform::get().setTextureCache(&cache);
  assets.unloadData();
  platform::Platform::get().setTextureCache(previousCache);

  for (const auto& texture : held) EXPECT_TRUE(cache.evicted.count(texture->id())) << "texture " << texture->id();
  EXPECT_FALSE(cache.evicted.count(start->id()));  // the start image is dropped, not released
  for (const A::Entry& entry : A::catalogue()) {
    EXPECT_FALSE(assets.getTextureVector(entry.id)) << entry.name;
    EXPECT_FALSE(assets.getTextureVector(entry.id, 1, 1)) << entry.name;
    EXPECT_FALSE(assets.getTexture(entry.id)) << entry.name;
  }
  // The font is not part of what is forgotten: it is still registered and still lays out text.
  display::Font* font = display::FontRegistry::get().find("bitFont");
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->layout("99 QuibPowa", 24, 0xffffffff, 0).quads.empty());
}

}  // namespace

namespace {

// Waits for a background rasterising to end; true when it swapped new pixels in.
bool awaitRescale(A& assets) {
  // The loop ends in one of two ways: finishRescale() reports a swap, or isRescaling() turns false
  // without one, as happens when the art cannot be read.
  while (assets.isRescaling()) {
    if (assets.finishRescale()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(AssetsManagerTest, RasterisingAgainSwapsSharperPixelsIntoTheSameTexturesAndKeepsThemOnFailure) {
  assets.loadData(A::LOAD_CHAR_QUIB);
  auto frames = assets.getTextureVector(A::SPRITE_QUIB_VET);
  ASSERT_TRUE(frames);
  const display::TexturePtr held = (*frames)[4];  // a sprite's reference to entry 4, 5 units wide
  ASSERT_EQ(held->width(), 5);
  ASSERT_EQ(held->pixelWidth(), 5);

  // Scale 2 doubles the pixels and leaves the design size alone: entry 4 stays 5 units wide and
  // goes from 5 to 10 pixels. The swap waits for finishRescale(), which nobody has called when the
  // next line looks.
  assets.rescaleInBackground(2);
  EXPECT_EQ(held->pixelWidth(), 5) << "the old pixels are drawn until the new ones are ready";
  ASSERT_TRUE(awaitRescale(assets));
  EXPECT_EQ(held->width(), 5) << "the design size stays";
  EXPECT_EQ(held->pixelWidth(), 10);
  EXPECT_DOUBLE_EQ(assets.renderScale(), 2);
  EXPECT_EQ(assets.getTextureVector(A::SPRITE_QUIB_VET), frames) << "the same vector, its textures sharper";

  // Art that can no longer be read: the textures stay as they are.
  writeArt("MEDIA_QuibSheet", "<svg");
  // The attempt at scale 3 fails, so neither the pixels nor the reported scale move: the texture
  // keeps its 10 pixels instead of getting 15, and renderScale() still says 2.
  assets.rescaleInBackground(3);
  EXPECT_FALSE(awaitRescale(assets));
  EXPECT_EQ(held->pixelWidth(), 10);
  EXPECT_DOUBLE_EQ(assets.renderScale(), 2);
  assets.setRenderScale(1);
}

TEST_F(AssetsManagerTest, AfterADeviceResetEveryTextureGetsItsPixelsBackAtTheScaleItHad) {
  // Built as at start-up, at the window's scale; a window's renderer then keeps the only copy.
  assets.setRenderScale(2);
  // Both groups are built in the background. finishLoading() follows once loadingDone() is true,
  // and the vectors are asked for only after that.
  assets.startLoading({A::LOAD_STAGE_GAME, A::LOAD_CHAR_QUIB});
  while (!assets.loadingDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  assets.finishLoading();
  ASSERT_FALSE(assets.loadError()) << assets.loadError()->message();
  // The shared pointer keeps the same texture object at hand, while id and pixels are copies taken
  // before the drop. After dropPixels() there would be nothing left to compare the rebuilt picture
  // with.
  struct Kept {
    display::TexturePtr texture;
    std::uint64_t id;
    std::vector<std::uint32_t> pixels;
  };
  std::vector<Kept> kept;
  // The vector is dereferenced unchecked, so these ids have to belong to the groups loaded above.
  for (unsigned id : {A::SPRITE_QUIB_VET, A::STAGE_OFFICE, A::BTN_JUMP_VET}) {
    for (const auto& texture : *assets.getTextureVector(id)) {
      ASSERT_TRUE(texture->canDropPixels());
      kept.push_back({texture, texture->id(), texture->pixels()});
      texture->dropPixels();
    }
  }
  assets.rebuildAfterDeviceReset();
  ASSERT_TRUE(awaitRescale(assets)) << "the same scale is built again, not skipped";
  EXPECT_DOUBLE_EQ(assets.renderScale(), 2);
  for (const Kept& k : kept) {
    ASSERT_TRUE(k.texture->hasPixels());
    EXPECT_NE(k.texture->id(), k.id) << "a renderer must upload it again";
    // The textures were built at scale 2, so each design unit has two pixels again: a texture 5
    // units wide comes back 10 pixels wide.
    EXPECT_EQ(k.texture->pixelWidth(), 2 * k.texture->width());
    EXPECT_TRUE(k.texture->pixels() == k.pixels) << "the picture is what it was";
  }
  assets.setRenderScale(1);
}

}  // namespace
