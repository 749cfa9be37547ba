// Time of one durable save of the whole local store (all keys in one transaction, synchronous FULL).
// The store lives in QUIB_BENCH_DATA_DIR when set (to measure a particular disk), else in the system's
// temporary folder. Run: build/bench/quib_bench_store
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameData/GameData.h"
#include "platform/storage/CredentialStore.h"

namespace {

std::filesystem::path benchDir() {
  const char* chosen = std::getenv("QUIB_BENCH_DATA_DIR");
  const std::filesystem::path parent = chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path();
  return parent / ("quib-bench-store-" + std::to_string(getpid()));
}

void saveNativeData(benchmark::State& state) {
  const std::filesystem::path dir = benchDir();
  std::vector<double> micros;
  {
    platform::MemoryCredentialStore credentials;
    GameData data(dir, credentials);
    data.userNick = "bench";
    for (auto _ : state) {
      ++data.currentNP;  // every save carries a change, as the game's saves do
      const auto start = std::chrono::steady_clock::now();
      const bool saved = data.saveNativeData();
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      if (!saved) state.SkipWithError("save failed");
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p90_us"] = micros[micros.size() * 9 / 10];
  state.counters["max_us"] = micros.back();
}

BENCHMARK(saveNativeData)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void loadNativeData(benchmark::State& state) {
  const std::filesystem::path dir = benchDir();
  {
    platform::MemoryCredentialStore credentials;
    GameData data(dir, credentials);
    if (!data.saveNativeData()) state.SkipWithError("save failed");
    for (auto _ : state) data.loadNativeData();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

BENCHMARK(loadNativeData)->Unit(benchmark::kMicrosecond);

}  // namespace
