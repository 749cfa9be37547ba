#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "platform/art/ArtError.h"
#include "platform/art/ArtLibrary.h"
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

  static AssetsManager& getInstance();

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

  AssetsManager() = default;
  void loadBitmapFont();
  void record(art::ArtError error);

  std::map<unsigned, display::TexturePtr> textures;
  std::map<unsigned, display::TextureVectorPtr> texturesVector;
  std::optional<art::ArtError> firstError;
  // All of the game's textures at scale 1 take under 40 MiB; art that needs several times that is
  // broken or hostile, and would fill the memory before the GPU ever saw it.
  art::TextureBudget textureBudget{TEXTURE_BUDGET_BYTES};
  std::map<unsigned, std::uint64_t> budgetSpent;
};
