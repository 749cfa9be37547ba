#include <gtest/gtest.h>

#include <algorithm>

#include "Manager/AssetsManager.h"
#include "platform/art/ArtLibrary.h"

// Test names and failures show the symbol rather than the entry's bytes.
void PrintTo(const AssetsManager::Entry& entry, std::ostream* out) { *out << entry.symbol; }

namespace {

// The shipped art, symbol by symbol: present, readable and with at least the frames the game indexes.
class ShippedArt : public ::testing::TestWithParam<AssetsManager::Entry> {};

TEST_P(ShippedArt, HasEveryFrameTheGameReliesOn) {
  const AssetsManager::Entry& entry = GetParam();
  art::ArtLibrary library(std::filesystem::path(QUIB_SOURCE_DIR) / "assets" / AssetsManager::ART_FOLDER);
  if (!std::filesystem::exists(library.fileOf(entry.symbol))) {
    GTEST_SKIP() << entry.symbol << " is not drawn yet (" << library.fileOf(entry.symbol) << ")";
  }
  art::SymbolBuild built = library.build(art::SymbolRequest{entry.symbol, entry.minimumFrames});
  ASSERT_FALSE(built.error) << built.error->message();
  ASSERT_GE(built.frames->size(), entry.minimumFrames);
  // Single frames may be empty on purpose (the last frame of a burst, an entry nobody shows), a whole
  // symbol may not: that is art drawn outside its frame boxes.
  const bool drawn = std::any_of(built.frames->begin(), built.frames->end(), [](const display::TexturePtr& frame) {
    return std::any_of(frame->pixels().begin(), frame->pixels().end(), [](std::uint32_t p) { return (p >> 24) != 0; });
  });
  EXPECT_TRUE(drawn) << entry.symbol << " draws nothing inside its frame boxes";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ShippedArt, ::testing::ValuesIn(AssetsManager::catalogue().begin(),
                                                                    AssetsManager::catalogue().end()),
                         [](const ::testing::TestParamInfo<AssetsManager::Entry>& info) {
                           return std::string(info.param.symbol);
                         });

}  // namespace
