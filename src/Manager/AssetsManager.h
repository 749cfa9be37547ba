#pragma once
#include <cstdint>
#include <memory>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "platform/art/ArtError.h"
#include "platform/art/ArtBuild.h"
#include "platform/art/ArtSource.h"
#include "platform/display/BitmapFont.h"
#include "platform/display/Texture.h"

// Every texture of the game, built once from the vector art and handed out by identifier. A texture
// vector holds one texture per frame of an art symbol, entry 0 being its first frame.
class AssetsManager {
 public:
  // Load groups: the argument of loadData.
  static constexpr unsigned LOAD_STAGE_START = 0;
  static constexpr unsigned LOAD_STAGE_GAME = 1;
  static constexpr unsigned LOAD_STAGE_SELECT = 3;
  static constexpr unsigned LOAD_CHAR_QUIB = 10;
  static constexpr unsigned LOAD_CHAR_VELMA = 11;
  static constexpr unsigned LOAD_CHAR_ROBO = 12;
  static constexpr unsigned LOAD_CHAR_GIMLI = 13;
  static constexpr unsigned LOAD_PET_SABER = 20;

  // The single start image.
  static constexpr unsigned BG_START = 100;
  // Declared for the art's sake; no group builds them.
  static constexpr unsigned BTN_START = 101;
  static constexpr unsigned BTN_SOUND_VET = 102;
  static constexpr unsigned BTN_MUSIC_VET = 103;

  // Texture vectors.
  static constexpr unsigned BTN_SLIDE_VET = 150;
  static constexpr unsigned BTN_JUMP_VET = 151;
  static constexpr unsigned QUIB_POWER_VET = 152;
  static constexpr unsigned UI_HP_BAR_VET = 153;
  static constexpr unsigned PET_LIGHT_SABER_VET = 154;
  static constexpr unsigned UI_DATA_VET = 155;
  static constexpr unsigned RUN_EFFECTS_VET = 156;
  static constexpr unsigned STAGE_OFFICE = 200;
  static constexpr unsigned STAGE_HOBBIT_VET = 204;
  static constexpr unsigned ITEM_POINT1_VET = 1000;
  static constexpr unsigned ITEM_POINT2_VET = 1001;
  static constexpr unsigned ITEM_POINT3_VET = 1002;
  static constexpr unsigned ITEM_NP_VET = 1003;
  static constexpr unsigned ITEM_HEALTH_VET = 1004;
  static constexpr unsigned SPRITE_STAND_VET = 2000;
  static constexpr unsigned SPRITE_QUIB_VET = 2001;
  static constexpr unsigned SPRITE_ROBO_VET = 2002;
  static constexpr unsigned SPRITE_GIMLI_VET = 2003;
  static constexpr unsigned SPRITE_VELMA_VET = 2004;
  static constexpr unsigned BG_POPUP_VET = 3000;
  static constexpr unsigned NEW_BEST_VET = 3007;
  static constexpr unsigned BTN_PLAY_AGAIN = 3001;
  static constexpr unsigned CONFIG_POPUP_VET = 3002;
  static constexpr unsigned CHAR_SELECT_POPUP_VET = 3003;
  static constexpr unsigned UPGRADE_POPUP_VET = 3004;
  static constexpr unsigned DESKTOP_START_RACE_VET = 3005;
  static constexpr unsigned RANKING_POPUP_VET = 3006;
  static constexpr unsigned BG_SELECT_CHAR_VET = 5000;
  static constexpr unsigned BTN_SELECT_CHAR_VET = 5001;
  static constexpr unsigned BTN_SELECT_PET_VET = 5002;
  static constexpr unsigned MINI_FACE_VET = 5003;

  // Entries of RUN_EFFECTS_VET. The swatches are plain colour, made to be stretched over the canvas.
  static constexpr unsigned FX_POWER_AURA = 0;
  static constexpr unsigned FX_CRASH_FLASH = 1;
  static constexpr unsigned FX_SKY_OFFICE = 2;
  static constexpr unsigned FX_SKY_FOREST = 3;
  static constexpr unsigned FX_DIM = 4;
  static constexpr unsigned FX_SCORE_PLATE = 5;

  // The bitmap font's files in the assets folder; its face name comes from the descriptor.
  static constexpr const char* BIT_FONT_IMG = "fonts/bitFont.png";
  static constexpr const char* BIT_FONT_DATA = "fonts/bitFont.fnt";
  static constexpr const char* BIT_FONT_FACE = "bitFont";
  // The same font at twice the size, for windows that show text larger than the plain page; optional.
  static constexpr const char* BIT_FONT_IMG_2X = "fonts/bitFont@2x.png";
  static constexpr const char* BIT_FONT_DATA_2X = "fonts/bitFont@2x.fnt";
  static constexpr const char* ART_FOLDER = "art";

  // One identifier of the catalogue: the art symbol it is made from, the group that builds it and how
  // many frames the game indexes into (the art must have at least these).
  struct Entry {
    unsigned id;
    const char* name;
    const char* symbol;
    unsigned group;
    unsigned minimumFrames;
  };
  // Every built identifier, each group's in the order the group builds them.
  static std::span<const Entry> catalogue();
  // The catalogue's entry for an identifier, or nothing for one outside it.
  static const Entry* find(unsigned id);

  // The pixels of every texture together, width x height x 4 summed, stay within this by default: above
  // it textures are rasterised at a lower scale and drawn scaled up.
  static constexpr std::size_t DEFAULT_TEXTURE_BUDGET = std::size_t{256} << 20;

  static AssetsManager& getInstance();

  // The scale the next builds rasterise at: the window's pixels per design unit, capped by the budget
  // over the whole start-up build. Scale 1 until told otherwise.
  void setRenderScale(double windowScale) { wantedScale = windowScale > 0 ? windowScale : 1; }
  void setTextureBudget(std::size_t bytes) { budgetBytes = bytes; }
  // The scale the textures were last rasterised at (after the budget).
  double renderScale() const { return builtScale; }
  // The pixels of every texture in the catalogue.
  std::size_t textureBytes() const;

  // The start-up build of the given groups, in their order, off the frame thread: the frame thread
  // keeps the window alive (and the start image shown) meanwhile. Call finishLoading on the frame
  // thread once loadingDone(); it installs the textures as loadData would have.
  void startLoading(const std::vector<unsigned>& groups);
  bool loadingDone() const;
  void finishLoading();
  bool isLoading() const { return loading.work != nullptr; }

  // After a resize: every built texture rasterised again at the new scale on a worker; the old pixels
  // are drawn (scaled) until the frame thread calls finishRescale and the new ones are swapped in. A
  // request while one runs replaces it once that one ends. A rasterising that fails keeps the old
  // textures and writes one debug line.
  void rescaleInBackground(double windowScale);
  // True when new pixels were swapped in.
  bool finishRescale();
  bool isRescaling() const { return rescaling.work != nullptr; }
  // The renderer lost its copies, and the textures it held let their pixels go: every texture is
  // rasterised again (in the background) at the scale it has.
  void rebuildAfterDeviceReset();

  // Builds every texture of the group (again, replacing the entries, if it was built before); a value
  // that names no group builds nothing. LOAD_STAGE_GAME registers the bitmap font first.
  void loadData(unsigned group = LOAD_STAGE_START);
  // last 0: the catalogue's own vector for the identifier, shared by every caller, or nothing if no group
  // built it. Otherwise a new vector of the entries first to last inclusive.
  display::TextureVectorPtr getTextureVector(unsigned id, unsigned first = 0, unsigned last = 0) const;
  display::TexturePtr getTexture(unsigned id) const;
  // Lets every vector's GPU copies go and forgets every texture. The start image is dropped without
  // releasing and the bitmap font stays registered.
  void unloadData();

  // The first art or font that could not be built since start-up (or since unloadData): start-up reports
  // it and ends. Nothing while all went well.
  const std::optional<art::ArtError>& loadError() const { return firstError; }

 private:
  static constexpr std::uint64_t TEXTURE_BUDGET_BYTES = 256ull * 1024 * 1024;

  struct Batch {
    std::vector<const Entry*> members;
    std::vector<art::SymbolBuild> built;
    double scale = 1;
  };
  // A build under way and the entries it is for.
  struct PendingBatch {
    std::vector<const Entry*> members;
    std::unique_ptr<art::PendingArt> work;
  };
  AssetsManager() = default;
  ~AssetsManager();
  void loadBitmapFont();
  void record(art::ArtError error);
  // With countAgainstLimit the art is held to the limit on what any art may take (at scale 1).
  Batch buildBatch(std::vector<const Entry*> members, double scale, std::size_t budget, bool countAgainstLimit);
  PendingBatch startBatch(std::vector<const Entry*> members, double scale, std::size_t budget, bool countAgainstLimit);
  static Batch collect(PendingBatch& pending);
  void giveBackBudget(const std::vector<const Entry*>& members);
  void install(Batch& batch);

  double wantedScale = 1;
  double builtScale = 1;
  std::size_t budgetBytes = DEFAULT_TEXTURE_BUDGET;
  PendingBatch loading;
  PendingBatch rescaling;
  std::optional<double> pendingRescale;
  bool forceRescale = false;
  std::shared_ptr<display::BitmapFont> bitmapFont;

  std::map<unsigned, display::TexturePtr> textures;
  std::map<unsigned, display::TextureVectorPtr> texturesVector;
  std::optional<art::ArtError> firstError;
  // All of the game's textures at scale 1 take under 40 MiB; art that needs several times that is
  // broken or hostile, and would fill the memory before the GPU ever saw it.
  art::TextureBudget textureBudget{TEXTURE_BUDGET_BYTES};
  std::map<unsigned, std::uint64_t> budgetSpent;
};
