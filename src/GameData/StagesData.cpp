/*
 * Turns block definitions into lists of fresh ScrollBlock cells. The constructor indexes the
 * content blocks once; getData picks from that index by stage, difficulty and random offset, while
 * buildBlock looks one block up by name and leaves the difficulties alone. Both build their cells
 * through appendBlock. The two difficulty strings persist between getData calls until resetStages
 * puts both back to easy.
 */
#include "GameData/StagesData.h"

#include <cmath>

#include "GameData/BlockNotation.h"
#include "platform/Platform.h"
#include "platform/system/Log.h"

namespace {

BlockNotation::StageGrounds groundsOf(unsigned stage) {
  using SB = ScrollBlock;
  if (stage == StagesData::STAGE_FLOREST) {
    return {SB::FLOREST_GROUND, SB::FLOREST_GROUND_LEFT_HOLE, SB::FLOREST_GROUND_RIGHT_HOLE};
  }
  return {SB::OFFICE_GROUND, SB::OFFICE_GROUND_LEFT_HOLE, SB::OFFICE_GROUND_RIGHT_HOLE};
}

}  // namespace

StagesData::StagesData() {
  for (const auto& block : StageBlocks::all()) {
    // The order of all() must be kept, since getData finds a block purely by its position here.
    if (block.role == StageBlocks::Role::CONTENT) vectorData.push_back(&block);
  }
}

void StagesData::resetStages() {
  stagePierCount = DATA_EASY;
  stageFlorestCount = DATA_EASY;
}

std::vector<ScrollBlockPtr> StagesData::getData(unsigned stage) {
  sg.clear();
  if (stage != STAGE_PIER && stage != STAGE_FLOREST) return sg;

  const bool pier = stage == STAGE_PIER;
  // A reference, so the assignment after the end block advances the stage's own member.
  std::string& difficulty = pier ? stagePierCount : stageFlorestCount;
  stageBG = pier ? BackgroundManager::BG_OFFICE : BackgroundManager::BG_FLOREST;
  const StageBlocks::Definition* start = StageBlocks::find(pier ? "blockOfficeStart" : "florestStart");
  const StageBlocks::Definition* end = StageBlocks::find(pier ? "blockOfficeEnd" : "florestEnd");

  if (start) appendBlock(sg, *start, difficulty);
  // Florest on normal starts at 15 + 5 = 20, so its draws cover 20 to 24.
  const unsigned base = (pier ? 0 : FLOREST_BASE) + difficultyBase(difficulty);
  for (unsigned draw = 0; draw < CONTENT_BLOCKS_PER_LIST; ++draw) {
    // Draws are independent: one block can come up twice in a list, each time with its own cells.
    const unsigned index = base + drawOffset();
    if (index < vectorData.size()) appendBlock(sg, *vectorData[index], difficulty);
  }
  // The end block's health cell belongs to this list's difficulty, read before it advances.
  if (end) appendBlock(sg, *end, difficulty);
  difficulty = nextDifficulty(difficulty);
  return sg;
}

std::vector<ScrollBlockPtr> StagesData::buildBlock(std::string_view builderName, std::string_view difficulty) {
  std::vector<ScrollBlockPtr> cells;
  if (const StageBlocks::Definition* block = StageBlocks::find(builderName)) appendBlock(cells, *block, difficulty);
  return cells;
}

void StagesData::appendBlock(std::vector<ScrollBlockPtr>& list, const StageBlocks::Definition& block,
                             std::string_view difficulty) {
  const bool hardCells = difficulty == DATA_HARD && !block.hardCells.empty();
  const auto parsed = BlockNotation::parse(hardCells ? block.hardCells : block.cells, groundsOf(block.stage));
  // A block that fails to parse is logged and adds no cells; the caller carries on with the next
  // one.
  if (!parsed.ok()) {
    platform::debugLine("Error : level block " + std::string(block.name) + " : " + parsed.error);
    return;
  }
  for (const auto& cell : parsed.cells) {
    list.push_back(std::make_shared<ScrollBlock>(cell.ground, cell.obstacle, cell.arrangement));
  }
}

unsigned StagesData::difficultyBase(std::string_view difficulty) {
  if (difficulty == DATA_HARD) return 2 * StageBlocks::BLOCKS_PER_DIFFICULTY;
  if (difficulty == DATA_NORMAL) return StageBlocks::BLOCKS_PER_DIFFICULTY;
  return 0;
}

std::string StagesData::nextDifficulty(std::string_view difficulty) {
  if (difficulty == DATA_EASY) return std::string(DATA_NORMAL);
  return std::string(DATA_HARD);
}

// floor(4 U + 0.5): the first and the last block of a difficulty come half as often as the three
// between them.
unsigned StagesData::drawOffset() {
  const double u = platform::Platform::get().random().next();
  // A u of 0.1 gives floor(0.9) = 0, 0.5 gives 2 and 0.9 gives floor(4.1) = 4, which keeps the
  // offset inside one difficulty's five blocks.
  return static_cast<unsigned>(std::floor(OFFSET_SPREAD * u + 0.5));
}
