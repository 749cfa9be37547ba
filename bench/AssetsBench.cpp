// Start-up cost of the art: the whole process from start to its first hub frame (headless, every group
// rasterised), each group rasterised in process, and the count and memory of the textures they make.
// Run: build/bench/quib_bench_assets   (the assets folder of the build tree is used)
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Manager/AssetsManager.h"
#include "helpers/GameProcess.h"
#include "platform/Platform.h"
#include "platform/art/ArtLibrary.h"
#include "platform/display/RenderQueue.h"
#include "platform/video/sdl/SdlRenderer.h"

namespace {

using steady = std::chrono::steady_clock;
using A = AssetsManager;

const std::filesystem::path ASSETS = std::filesystem::path(QUIB_BUILD_DIR) / "assets";

constexpr unsigned STARTUP_GROUPS[] = {A::LOAD_STAGE_SELECT, A::LOAD_STAGE_GAME, A::LOAD_CHAR_QUIB, A::LOAD_CHAR_VELMA,
                                       A::LOAD_CHAR_ROBO,    A::LOAD_CHAR_GIMLI, A::LOAD_PET_SABER};

void startupToFirstHubFrame(benchmark::State& state) {
  testing_support::TempDir data;
  for (auto _ : state) {
    auto began = steady::now();
    auto run = testing_support::runGame({"--headless", "--fixed-step", "--frames", "1", "--data-dir", data.path().string()});
    state.SetIterationTime(std::chrono::duration<double>(steady::now() - began).count());
    if (run.exitStatus != 0) {
      state.SkipWithError(("the game failed: " + run.errorOutput).c_str());
      break;
    }
  }
}
BENCHMARK(startupToFirstHubFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Every group as start-up builds it, plus the start image: time, textures and their pixel memory.
void rasteriseEveryGroup(benchmark::State& state) {
  platform::Platform::get().setAssetsDir(ASSETS);
  A& assets = A::getInstance();
  std::size_t textures = 0, bytes = 0;
  for (auto _ : state) {
    assets.unloadData();
    art::ArtLibrary library(ASSETS / A::ART_FOLDER);
    auto start = library.build(art::SymbolRequest{A::find(A::BG_START)->symbol, 1});
    for (unsigned group : STARTUP_GROUPS) assets.loadData(group);
    if (assets.loadError() || start.error) {
      state.SkipWithError((assets.loadError() ? assets.loadError()->message() : start.error->message()).c_str());
      break;
    }
    state.PauseTiming();
    textures = start.frames->size();
    bytes = start.frames->front()->byteSize();
    for (const A::Entry& entry : A::catalogue()) {
      if (auto vector = assets.getTextureVector(entry.id)) {
        textures += vector->size();
        for (const auto& texture : *vector) bytes += texture->byteSize();
      }
    }
    state.ResumeTiming();
  }
  state.counters["textures"] = static_cast<double>(textures);
  state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(rasteriseEveryGroup)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

// The start-up build at the render scale of a window (scale x 1000 as the argument: 1000 is 800 x 480,
// 2250 is 1920 x 1080), trimmed and held to the default texture budget: time and pixel memory.
void rasteriseAtRenderScale(benchmark::State& state) {
  platform::Platform::get().setAssetsDir(ASSETS);
  A& assets = A::getInstance();
  const double scale = static_cast<double>(state.range(0)) / 1000.0;
  for (auto _ : state) {
    assets.unloadData();
    assets.setRenderScale(scale);
    assets.startLoading(std::vector<unsigned>(std::begin(STARTUP_GROUPS), std::end(STARTUP_GROUPS)));
    assets.finishLoading();
    if (assets.loadError()) {
      state.SkipWithError(assets.loadError()->message().c_str());
      break;
    }
  }
  state.counters["scale"] = assets.renderScale();
  state.counters["MiB"] = static_cast<double>(assets.textureBytes()) / (1024.0 * 1024.0);
  // What the textures take while they wait, packed, for the renderer.
  double packed = 0;
  for (const A::Entry& entry : A::catalogue()) {
    if (auto frames = assets.getTextureVector(entry.id)) {
      for (const auto& frame : *frames) packed += static_cast<double>(frame->packedByteSize());
    }
  }
  state.counters["packedMiB"] = packed / (1024.0 * 1024.0);
  assets.setRenderScale(1);
}
BENCHMARK(rasteriseAtRenderScale)->Arg(1000)->Arg(2000)->Arg(2250)->Arg(3000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// What drawing the hub again costs once the renderer has let its copies go: every texture of the hub's
// group, built packed at the 1920 x 1080 scale, uploaded from its pack into a software renderer of that
// size by one draw. `largestMs` is the biggest texture (the hub's background) on its own.
void uploadHubFromPacks(benchmark::State& state) {
  platform::Platform::get().setAssetsDir(ASSETS);
  A& assets = A::getInstance();
  assets.unloadData();
  assets.setRenderScale(2.25);
  assets.startLoading({A::LOAD_STAGE_SELECT});
  assets.finishLoading();
  std::string error;
  auto renderer = video::SdlRenderer::createOffscreen(1920, 1080, error);
  if (assets.loadError() || !renderer) {
    state.SkipWithError(assets.loadError() ? assets.loadError()->message().c_str() : error.c_str());
    return;
  }
  display::RenderQueue all;
  const display::Texture* largest = nullptr;
  std::size_t bytes = 0;
  for (const A::Entry& entry : A::catalogue()) {
    if (entry.group != A::LOAD_STAGE_SELECT) continue;
    if (auto frames = assets.getTextureVector(entry.id)) {
      for (const auto& frame : *frames) {
        const display::Rect one{0, 0, 1, 1};
        all.push({frame.get(), one, one});
        bytes += frame->byteSize();
        if (!largest || frame->byteSize() > largest->byteSize()) largest = frame.get();
      }
    }
  }
  double largestSeconds = 0;
  for (auto _ : state) {
    renderer->deviceReset();
    renderer->draw(all, 0);
    state.PauseTiming();
    renderer->deviceReset();
    display::RenderQueue one;
    one.push({largest, {0, 0, 1, 1}, {0, 0, 1, 1}});
    auto began = steady::now();
    renderer->draw(one, 0);
    largestSeconds += std::chrono::duration<double>(steady::now() - began).count();
    state.ResumeTiming();
  }
  state.counters["textures"] = static_cast<double>(all.items().size());
  state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["largestMs"] = 1000 * largestSeconds / static_cast<double>(state.iterations());
  renderer.reset();
  assets.unloadData();
  assets.setRenderScale(1);
}
BENCHMARK(uploadHubFromPacks)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

// One group at a time, to see where the time goes.
void rasteriseGroup(benchmark::State& state) {
  platform::Platform::get().setAssetsDir(ASSETS);
  A& assets = A::getInstance();
  const auto group = static_cast<unsigned>(state.range(0));
  for (auto _ : state) assets.loadData(group);
  if (assets.loadError()) state.SkipWithError(assets.loadError()->message().c_str());
  assets.unloadData();
}
BENCHMARK(rasteriseGroup)->Unit(benchmark::kMillisecond)->DenseRange(0, 0)->Arg(A::LOAD_STAGE_SELECT)
    ->Arg(A::LOAD_STAGE_GAME)->Arg(A::LOAD_CHAR_QUIB)->Arg(A::LOAD_CHAR_VELMA)->Arg(A::LOAD_CHAR_ROBO)
    ->Arg(A::LOAD_CHAR_GIMLI)->Arg(A::LOAD_PET_SABER)->Iterations(5);

}  // namespace
