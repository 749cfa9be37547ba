/*
 * Builds the game's textures from the catalogue table, a group at a time, and hands them out by
 * id. Every load goes the same way: pick the entries, build them into a batch, then install the
 * batch into two maps, one for the start image and one for frame vectors. loadData does this in
 * one call; startLoading, loadingDone and finishLoading split it so the build can run in the
 * background. A change of scale builds a second batch and moves its pixels into the existing
 * textures. The paths share the built scale and one texture budget, so entries give back their
 * earlier share before they are built again.
 */
#include "Manager/AssetsManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/Platform.h"
#include "platform/art/ArtSource.h"
#include "platform/display/BitmapFont.h"
#include "platform/display/Font.h"
#include "platform/system/Log.h"

namespace {

using A = AssetsManager;

// Minimum frames: the highest entry each caller indexes, plus one.
constexpr std::array<A::Entry, 32> CATALOGUE{{
    {A::BG_START, "BG_START", "MEDIA_BgStart", A::LOAD_STAGE_START, 1},

    {A::BG_SELECT_CHAR_VET, "BG_SELECT_CHAR_VET", "MEDIA_SelectCharScreen", A::LOAD_STAGE_SELECT, 9},
    {A::CONFIG_POPUP_VET, "CONFIG_POPUP_VET", "MEDIA_ConfigPopup", A::LOAD_STAGE_SELECT, 5},
    {A::BTN_SELECT_CHAR_VET, "BTN_SELECT_CHAR_VET", "MEDIA_Charbutton", A::LOAD_STAGE_SELECT, 4},
    {A::BTN_SELECT_PET_VET, "BTN_SELECT_PET_VET", "MEDIA_PetButton", A::LOAD_STAGE_SELECT, 1},
    {A::CHAR_SELECT_POPUP_VET, "CHAR_SELECT_POPUP_VET", "MEDIA_SelectCharPop", A::LOAD_STAGE_SELECT, 10},
    {A::SPRITE_STAND_VET, "SPRITE_STAND_VET", "MEDIA_StandCharSheets", A::LOAD_STAGE_SELECT, 14},
    {A::UPGRADE_POPUP_VET, "UPGRADE_POPUP_VET", "MEDIA_UpgradePopup", A::LOAD_STAGE_SELECT, 6},
    {A::MINI_FACE_VET, "MINI_FACE_VET", "MEDIA_MiniFace", A::LOAD_STAGE_SELECT, 4},
    // Background, then the send and cancel buttons, each with an up and a pressed face.
    {A::RANKING_POPUP_VET, "RANKING_POPUP_VET", "MEDIA_RankingPopup", A::LOAD_STAGE_SELECT, 5},

    {A::STAGE_OFFICE, "STAGE_OFFICE", "MEDIA_OfficeData", A::LOAD_STAGE_GAME, 20},
    {A::STAGE_HOBBIT_VET, "STAGE_HOBBIT_VET", "MEDIA_Stage_Hobbit", A::LOAD_STAGE_GAME, 31},
    {A::BTN_SLIDE_VET, "BTN_SLIDE_VET", "MEDIA_BtnSlide", A::LOAD_STAGE_GAME, 2},
    {A::BTN_JUMP_VET, "BTN_JUMP_VET", "MEDIA_BtnJump", A::LOAD_STAGE_GAME, 2},
    {A::QUIB_POWER_VET, "QUIB_POWER_VET", "MEDIA_QuibPower", A::LOAD_STAGE_GAME, 8},
    {A::UI_HP_BAR_VET, "UI_HP_BAR_VET", "MEDIA_HpBar", A::LOAD_STAGE_GAME, 4},
    {A::UI_DATA_VET, "UI_DATA_VET", "MEDIA_UI_DATA", A::LOAD_STAGE_GAME, 1},
    // Also the hub's: every group is built before the first screen.
    {A::RUN_EFFECTS_VET, "RUN_EFFECTS_VET", "MEDIA_RunEffects", A::LOAD_STAGE_GAME, 6},
    {A::BG_POPUP_VET, "BG_POPUP_VET", "MEDIA_PopupBg", A::LOAD_STAGE_GAME, 3},
    {A::NEW_BEST_VET, "NEW_BEST_VET", "MEDIA_NewBest", A::LOAD_STAGE_GAME, 1},
    {A::DESKTOP_START_RACE_VET, "DESKTOP_START_RACE_VET", "MEDIA_DESKTOP_START", A::LOAD_STAGE_GAME, 5},
    {A::ITEM_POINT1_VET, "ITEM_POINT1_VET", "MEDIA_ItemPoint1", A::LOAD_STAGE_GAME, 14},
    {A::ITEM_POINT2_VET, "ITEM_POINT2_VET", "MEDIA_ItemPoint2", A::LOAD_STAGE_GAME, 14},
    {A::ITEM_POINT3_VET, "ITEM_POINT3_VET", "MEDIA_ItemPoint3", A::LOAD_STAGE_GAME, 14},
    {A::ITEM_NP_VET, "ITEM_NP_VET", "MEDIA_ItemNP", A::LOAD_STAGE_GAME, 9},
    {A::ITEM_HEALTH_VET, "ITEM_HEALTH_VET", "MEDIA_ItemHealth", A::LOAD_STAGE_GAME, 14},
    {A::BTN_PLAY_AGAIN, "BTN_PLAY_AGAIN", "MEDIA_BtnPlayAgain", A::LOAD_STAGE_GAME, 1},

    {A::SPRITE_QUIB_VET, "SPRITE_QUIB_VET", "MEDIA_QuibSheet", A::LOAD_CHAR_QUIB, 39},
    {A::SPRITE_VELMA_VET, "SPRITE_VELMA_VET", "MEDIA_VelmaSheet", A::LOAD_CHAR_VELMA, 39},
    {A::SPRITE_ROBO_VET, "SPRITE_ROBO_VET", "MEDIA_RoboSheet", A::LOAD_CHAR_ROBO, 39},
    {A::SPRITE_GIMLI_VET, "SPRITE_GIMLI_VET", "MEDIA_GimliSheet", A::LOAD_CHAR_GIMLI, 39},
    {A::PET_LIGHT_SABER_VET, "PET_LIGHT_SABER_VET", "MEDIA_PetLightSheet", A::LOAD_PET_SABER, 40},
}};

}  // namespace

std::span<const AssetsManager::Entry> AssetsManager::catalogue() { return CATALOGUE; }

// A linear search that answers null for an id not in the table. The pointer leads into the
// constant table, so it stays valid for the whole run.
const AssetsManager::Entry* AssetsManager::find(unsigned id) {
  auto found = std::find_if(CATALOGUE.begin(), CATALOGUE.end(), [id](const Entry& entry) { return entry.id == id; });
  return found == CATALOGUE.end() ? nullptr : &*found;
}

namespace {
// The catalogue's entries of these groups, group by group in the order given.
std::vector<const AssetsManager::Entry*> membersOf(const std::vector<unsigned>& groups) {
  std::vector<const AssetsManager::Entry*> members;
  // A group without entries adds nothing, and one named twice adds its entries twice. The order
  // matters further on: requests, results and members are matched by index alone.
  for (unsigned group : groups) {
    for (const AssetsManager::Entry& entry : CATALOGUE) {
      if (entry.group == group) members.push_back(&entry);
    }
  }
  return members;
}
}  // namespace

AssetsManager& AssetsManager::getInstance() {
  static AssetsManager instance;
  return instance;
}

// Keeps the first error only; later ones are dropped until unloadData clears it.
void AssetsManager::record(art::ArtError error) {
  if (!firstError) firstError = std::move(error);
}

// Reads builtScale for the new font, so that must be set before the call. When the plain page
// cannot be loaded the error is recorded and the font held so far stays in place.
void AssetsManager::loadBitmapFont() {
  const auto& assets = platform::Platform::get().assetsDir();
  display::BitmapFont::FileError error;
  auto font = display::BitmapFont::load(assets / BIT_FONT_DATA, assets / BIT_FONT_IMG,
                                        platform::Platform::get().media(), error);
  if (!font) {
    record({BIT_FONT_FACE, error.file, error.problem});
    return;
  }
  if (std::filesystem::exists(assets / BIT_FONT_DATA_2X)) {
    auto larger = display::BitmapFont::load(assets / BIT_FONT_DATA_2X, assets / BIT_FONT_IMG_2X,
                                            platform::Platform::get().media(), error);
    // Without it text is drawn from the plain page, a little soft on large windows.
    if (larger) {
      font->addSharperPage(std::move(larger));
    } else {
      platform::debugLine("bitmap font: " + error.message() + "; drawing text from the plain page");
    }
  }
  font->setRenderScale(builtScale);
  bitmapFont = font;
  // The name is copied out before the call below: arguments are evaluated in no fixed order, so
  // reading it there could meet a pointer already moved from.
  const std::string face = font->faceName();
  display::FontRegistry::get().add(face, std::move(font));
}

AssetsManager::~AssetsManager() {
  // A build still under way must not outlive the catalogue and the limit it reports to.
  loading = PendingBatch{};
  rescaling = PendingBatch{};
}

namespace {
std::vector<art::SymbolRequest> requestsOf(const std::vector<const AssetsManager::Entry*>& members) {
  std::vector<art::SymbolRequest> requests;
  for (const AssetsManager::Entry* entry : members) requests.push_back({entry->symbol, entry->minimumFrames});
  return requests;
}

void markRebuildable(const std::vector<art::SymbolBuild>& built) {
  for (const auto& symbol : built) {
    // A symbol that failed to build may carry no frames.
    if (!symbol.frames) continue;
    for (const auto& texture : *symbol.frames) texture->markRebuildable();
  }
}
}  // namespace

// Builds on the calling thread and returns when the batch is complete. The scale kept is the one
// the build reports, which need not be the one asked for.
AssetsManager::Batch AssetsManager::buildBatch(std::vector<const Entry*> members, double scale, std::size_t budget,
                                               bool countAgainstLimit) {
  Batch batch;
  batch.members = std::move(members);
  auto source = art::openArtSource(platform::Platform::get().assetsDir() / ART_FOLDER);
  // Art already accepted is not counted again when it is rasterised anew at another scale.
  art::BuildOptions options{scale, budget, true, countAgainstLimit ? &textureBudget : nullptr};
  art::ArtBatch made = source->buildNow(requestsOf(batch.members), options);
  batch.built = std::move(made.built);
  batch.scale = made.scale;
  markRebuildable(batch.built);
  return batch;
}

AssetsManager::PendingBatch AssetsManager::startBatch(std::vector<const Entry*> members, double scale,
                                                      std::size_t budget, bool countAgainstLimit) {
  PendingBatch pending;
  pending.members = std::move(members);
  auto source = art::openArtSource(platform::Platform::get().assetsDir() / ART_FOLDER);
  // The limit is only touched by the build until it is collected.
  art::BuildOptions options{scale, budget, true, countAgainstLimit ? &textureBudget : nullptr};
  // The requests come from pending.members, since the parameter was moved from above.
  pending.work = source->start(requestsOf(pending.members), options);
  return pending;
}

// Needs a batch with work in it, which both callers test first. The pending batch is left empty,
// and that is how loadingDone and rescaleInBackground see that nothing is under way.
AssetsManager::Batch AssetsManager::collect(PendingBatch& pending) {
  Batch batch;
  batch.members = std::move(pending.members);
  art::ArtBatch made = pending.work->take();
  pending = PendingBatch{};
  batch.built = std::move(made.built);
  batch.scale = made.scale;
  markRebuildable(batch.built);
  return batch;
}

void AssetsManager::giveBackBudget(const std::vector<const Entry*>& members) {
  // A group built again gives back what its earlier textures took.
  for (const Entry* entry : members) {
    auto spent = budgetSpent.find(entry->id);
    if (spent == budgetSpent.end()) continue;
    textureBudget.bytesLeft += spent->second;
    // Erasing the record keeps the same bytes from being returned twice, should the entry come up
    // again before its next install.
    budgetSpent.erase(spent);
  }
}

// Pairs members and results by index. A failed entry loses its earlier textures too, so the
// getters answer null for it while the rest of the batch is still installed.
void AssetsManager::install(Batch& batch) {
  for (std::size_t index = 0; index < batch.members.size(); ++index) {
    const unsigned id = batch.members[index]->id;
    if (batch.built[index].error) {
      record(*batch.built[index].error);
      texturesVector.erase(id);
      if (id == BG_START) textures.erase(id);
      continue;
    }
    // Widened to 64 bits before multiplying: 65536 x 65536 pixels is already 2^32, one more than
    // 32 bits can hold.
    std::uint64_t bytes = 0;
    for (const auto& texture : *batch.built[index].frames) {
      if (texture) bytes += static_cast<std::uint64_t>(texture->width()) * static_cast<std::uint64_t>(texture->height()) *
                            art::TextureBudget::BYTES_PER_PIXEL;
    }
    budgetSpent[id] = bytes;
    // The start image keeps its first frame only and lives outside texturesVector, so
    // getTextureVector does not find it and a rescale leaves it alone.
    if (id == BG_START) {
      textures[id] = batch.built[index].frames->front();
    } else {
      texturesVector[id] = std::move(batch.built[index].frames);
    }
  }
}

void AssetsManager::loadData(unsigned group) {
  std::vector<const Entry*> members = membersOf({group});
  if (members.empty()) return;
  if (group == LOAD_STAGE_GAME) loadBitmapFont();
  // One group alone is not held to the budget: it takes the scale the whole catalogue was given.
  giveBackBudget(members);
  // A builtScale of 1, also its value after unloadData, gives way to wantedScale. With builtScale
  // 1.5 and wantedScale 2 the group is built at 1.5, to match the art already there.
  Batch batch = buildBatch(std::move(members), builtScale == 1 ? wantedScale : builtScale, 0, true);
  install(batch);
}

void AssetsManager::startLoading(const std::vector<unsigned>& groups) {
  std::vector<const Entry*> members = membersOf(groups);
  // Must come before the build starts, because from then on the build holds a pointer to the same
  // budget.
  giveBackBudget(members);
  const double scale = wantedScale;
  const std::size_t budget = budgetBytes;
  loading = startBatch(std::move(members), scale, budget, true);
}

// With no load under way the answer is true, so a caller polling this does not wait for ever.
bool AssetsManager::loadingDone() const { return !loading.work || loading.work->ready(); }

void AssetsManager::finishLoading() {
  if (!loading.work) return;
  Batch batch = collect(loading);
  // The bitmap font registers on the frame thread, before the group that uses it, as loadData does.
  builtScale = batch.scale;
  loadBitmapFont();
  install(batch);
}

// Asks each texture for its own size, apart from the budget's reckoning. Null entries count as
// zero.
std::size_t AssetsManager::textureBytes() const {
  std::size_t total = 0;
  for (const auto& [id, vector] : texturesVector) {
    for (const auto& texture : *vector) total += texture ? texture->byteSize() : 0;
  }
  for (const auto& [id, texture] : textures) total += texture ? texture->byteSize() : 0;
  return total;
}

// The flag is needed because the scale is unchanged: without it rescaleInBackground could return
// early and finishRescale would discard the new pixels.
void AssetsManager::rebuildAfterDeviceReset() {
  forceRescale = true;
  rescaleInBackground(builtScale);
}

void AssetsManager::rescaleInBackground(double windowScale) {
  // Written as a negated test so that NaN is turned away along with zero and negative scales.
  if (!(windowScale > 0)) return;
  if (rescaling.work) {
    // Only the latest request is kept: 1.5 and then 2 during one build leaves 2 for finishRescale
    // to start.
    pendingRescale = windowScale;
    return;
  }
  // Art packed at a few whole scales: a window whose size changed may still get the scale it has.
  if (!forceRescale) {
    auto source = art::openArtSource(platform::Platform::get().assetsDir() / ART_FOLDER);
    // If the source answers 1.5 for a window scale of 1.4 and 1.5 is already built, only
    // wantedScale changes. The small tolerance absorbs rounding; no answer from the source leads
    // to a build.
    if (auto scale = source->scaleFor(windowScale, budgetBytes); scale && std::abs(*scale - builtScale) < 1e-9) {
      wantedScale = windowScale;
      return;
    }
  }
  std::vector<const Entry*> members;
  // Only entries that hold textures now are built again, so groups not loaded and entries that
  // failed are left out.
  for (const Entry& entry : CATALOGUE) {
    if (texturesVector.count(entry.id)) members.push_back(&entry);
  }
  wantedScale = windowScale;
  const std::size_t budget = budgetBytes;
  rescaling = startBatch(std::move(members), windowScale, budget, false);
}

// Meant to be polled: true only when new pixels were put in place, false while the build runs,
// when it failed or when its scale is the one already built.
bool AssetsManager::finishRescale() {
  if (!rescaling.work || !rescaling.work->ready()) return false;
  Batch batch = collect(rescaling);
  bool swapped = false;
  // One failed symbol rejects the whole batch. A forced rescale stays wanted then, as the flag is
  // cleared only on the branch that swaps.
  const bool failed = std::any_of(batch.built.begin(), batch.built.end(), [](const auto& b) { return b.error.has_value(); });
  if (failed) {
    for (const auto& b : batch.built) {
      if (!b.error) continue;
      platform::debugLine("art: cannot rasterise again at scale " + std::to_string(batch.scale) +
                          ", keeping the textures as they are: " + b.error->message());
      break;
    }
  } else if (batch.scale != builtScale || forceRescale) {
    forceRescale = false;
    for (std::size_t index = 0; index < batch.members.size(); ++index) {
      auto found = texturesVector.find(batch.members[index]->id);
      // The entry may have been unloaded while its new art was being built.
      if (found == texturesVector.end()) continue;
      const display::TextureVector& old = *found->second;
      const display::TextureVector& fresh = *batch.built[index].frames;
      // The same art gives the same frames; a texture whose design size changed stays as it was.
      for (std::size_t frame = 0; frame < old.size() && frame < fresh.size(); ++frame) {
        if (old[frame]->width() != fresh[frame]->width() || old[frame]->height() != fresh[frame]->height()) continue;
        // Pixels move into the existing objects, so textures and ranges handed out earlier show
        // the new art without being fetched again. The source can be emptied because the fresh
        // batch is dropped when this function ends.
        old[frame]->adoptPixels(std::move(const_cast<display::Texture&>(*fresh[frame])));
      }
    }
    builtScale = batch.scale;
    if (bitmapFont) bitmapFont->setRenderScale(builtScale);
    swapped = true;
  }
  if (pendingRescale) {
    // Copied and cleared before the call. collect has already emptied rescaling, so the call can
    // start a build instead of queueing the request again.
    const double next = *pendingRescale;
    pendingRescale.reset();
    rescaleInBackground(next);
  }
  return swapped;
}

// A last of 0 means the whole vector, whatever first is. Otherwise both ends are included: 2 to 4
// gives three frames, or two if the vector holds only four. An unknown id gives null, but a first
// past the end gives an empty vector.
display::TextureVectorPtr AssetsManager::getTextureVector(unsigned id, unsigned first, unsigned last) const {
  auto found = texturesVector.find(id);
  if (found == texturesVector.end()) return nullptr;
  if (last == 0) return found->second;
  // Callers keep to ranges inside the vector; one that strays past its end gets what there is.
  const display::TextureVector& all = *found->second;
  auto range = std::make_shared<display::TextureVector>();
  for (std::size_t entry = first; entry <= last && entry < all.size(); ++entry) range->push_back(all[entry]);
  return range;
}

display::TexturePtr AssetsManager::getTexture(unsigned id) const {
  auto found = textures.find(id);
  return found == textures.end() ? nullptr : found->second;
}

// Returns to the state before any load. The GPU side is released explicitly because other holders
// may keep the texture objects alive.
void AssetsManager::unloadData() {
  for (const auto& [id, vector] : texturesVector) {
    for (const auto& texture : *vector) {
      if (texture) texture->releaseGpu();
    }
  }
  texturesVector = {};
  textures = {};
  builtScale = 1;
  firstError.reset();
  // The full budget and the cleared records belong together: a record left behind would be added
  // on top of it by the next giveBackBudget.
  textureBudget.bytesLeft = TEXTURE_BUDGET_BYTES;
  budgetSpent.clear();
}
