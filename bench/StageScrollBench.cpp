// Cost of one frame of stage scrolling (StageManager::updateStage) over a short and a very long block
// list. Only the cells on stage are touched, so the two figures should be about the same.
// Run: build/bench/quib_bench_stage_scroll
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameData/GameData.h"
#include "GameData/StagesData.h"
#include "Manager/AssetsManager.h"
#include "Manager/StageManager.h"
#include "platform/Platform.h"

namespace {

// Quib's usual step at 30 frames per second.
constexpr double SPEED = -15.2;
// Stay clear of the stage change, which would swap in a catalogue list of its own.
constexpr std::size_t CELLS_KEPT_AHEAD = 12;

void prepareGame() {
  static bool prepared = [] {
    platform::Platform& platform = platform::Platform::get();
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("quib-bench-stage-" + std::to_string(getpid()));
    std::filesystem::create_directories(dataDir);
    platform.setDataDir(dataDir);
    platform.setAssetsDir(QUIB_SOURCE_DIR "/assets");
    AssetsManager::getInstance().loadData(AssetsManager::LOAD_STAGE_GAME);
    GameData::getInstance();
    static std::filesystem::path madeDir = dataDir;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(madeDir, ignored);
    });
    return true;
  }();
  (void)prepared;
}

// Real level cells: the normal office blocks over and over, each block built anew.
std::vector<ScrollBlockPtr> levelCells(std::size_t count) {
  static constexpr std::array<const char*, 5> BLOCKS = {"blockOffice_05", "blockOffice_06", "blockOffice_07",
                                                        "blockOffice_08", "blockOffice_09"};
  std::vector<ScrollBlockPtr> cells;
  for (std::size_t block = 0; cells.size() < count; ++block) {
    for (auto& cell : StagesData::buildBlock(BLOCKS[block % BLOCKS.size()], StagesData::DATA_NORMAL)) {
      if (cells.size() < count) cells.push_back(std::move(cell));
    }
  }
  return cells;
}

// Puts the scrolled part of the list back as it was built, so the same cells can come on again.
void rewind(StageManager& st, const std::vector<ScrollBlockPtr>& cells) {
  const std::size_t touched = st.getCurrentScrollPos() + st.getOnStageGround().size();
  for (std::size_t i = 0; i < touched && i < cells.size(); ++i) {
    cells[i]->reset(true, true);
    cells[i]->getMC()->x = 0;
  }
  st.setStageGround(cells);
}

void updateStage(benchmark::State& state) {
  prepareGame();
  const std::vector<ScrollBlockPtr> cells = levelCells(static_cast<std::size_t>(state.range(0)));
  StageManager st;
  st.initStage();
  st.setStageGround(cells);

  std::size_t windowCells = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    st.updateStage(SPEED);
    if (st.getCurrentScrollPos() + CELLS_KEPT_AHEAD >= cells.size()) {
      state.PauseTiming();
      rewind(st, cells);
      state.ResumeTiming();
    }
    ++frames;
    if ((frames & 1023) == 0) windowCells += st.getOnStageGround().size();
  }
  state.counters["cells"] = static_cast<double>(cells.size());
  state.counters["window"] = frames >= 1024 ? static_cast<double>(windowCells) / static_cast<double>(frames / 1024) : 0;
  st.dispose();
}

}  // namespace

BENCHMARK(updateStage)->Arg(150)->Arg(15000)->Unit(benchmark::kNanosecond);
