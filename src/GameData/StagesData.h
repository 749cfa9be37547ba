#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "GameData/StageBlocks.h"
#include "Manager/BackgroundManager.h"
#include "Objects/ScrollBlock.h"

// The catalogue of level content. Each visit to a stage gets a block list: the stage's start block,
// three content blocks drawn from its current difficulty and its end block; each list raises that
// stage's difficulty by one step up to hard.
class StagesData {
 public:
  static constexpr unsigned STAGE_PIER = 1;
  static constexpr unsigned STAGE_FLOREST = 2;

  static constexpr std::string_view DATA_EASY = "easy";
  static constexpr std::string_view DATA_NORMAL = "normal";
  static constexpr std::string_view DATA_HARD = "hard";

  static constexpr unsigned CONTENT_BLOCKS_PER_LIST = 3;

  StagesData();

  // A new list for the stage, all its cells built; an unknown stage gives an empty list and changes
  // nothing.
  std::vector<ScrollBlockPtr> getData(unsigned stage = STAGE_PIER);
  // The background of the last list built.
  unsigned getStageBG() const { return stageBG; }
  void resetStages();

  const std::string& getStagePierCount() const { return stagePierCount; }
  const std::string& getStageFlorestCount() const { return stageFlorestCount; }

  // The cells of one block by its builder's name (blockOffice_07, florestEnd ...), built as a list of
  // the given difficulty would build them; empty for an unknown name.
  static std::vector<ScrollBlockPtr> buildBlock(std::string_view builderName, std::string_view difficulty = DATA_EASY);

 private:
  static constexpr unsigned FLOREST_BASE = 15;
  static constexpr double OFFSET_SPREAD = 4;

  static void appendBlock(std::vector<ScrollBlockPtr>& list, const StageBlocks::Definition& block,
                          std::string_view difficulty);
  static unsigned difficultyBase(std::string_view difficulty);
  static std::string nextDifficulty(std::string_view difficulty);
  static unsigned drawOffset();

  std::vector<ScrollBlockPtr> sg;
  std::vector<const StageBlocks::Definition*> vectorData;
  unsigned stageBG = BackgroundManager::BG_OFFICE;
  std::string stagePierCount{DATA_EASY};
  std::string stageFlorestCount{DATA_EASY};
};
