// Time from playSound to the first mixed sample of the effect: the post-mix hook of the SDL2_mixer
// backend watches every mixed buffer and notes when the effect's samples first appear in it. The
// audio driver is SDL's dummy one unless SDL_AUDIODRIVER names another.
// Run: build/bench/quib_bench_audio
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "GameData/GameData.h"
#include "Manager/SoundManager.h"
#include "platform/audio/ToneClip.h"
#include "platform/audio/sdl/SdlMixerAudioDevice.h"
#include "platform/storage/CredentialStore.h"

namespace {

using steady = std::chrono::steady_clock;

// What the audio thread saw: when the effect first sounded, and how many silent buffers passed.
struct MixWatch {
  std::atomic<bool> armed{false};
  std::atomic<steady::rep> firstSampleAt{0};
  std::atomic<std::uint64_t> silentBuffers{0};
  std::atomic<std::uint64_t> mixedSamples{0};

  void see(std::span<const std::int16_t> samples) {
    mixedSamples += samples.size();
    bool sounding = std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    if (!sounding) ++silentBuffers;
    if (sounding && armed.exchange(false)) firstSampleAt = steady::now().time_since_epoch().count();
  }
};

void waitUntil(const auto& condition) {
  while (!condition()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void playSoundToFirstMixedSample(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quib-bench-audio-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "sounds");
  for (auto name : SoundManager::SOUND_ASSETS)
    testing_support::writeToneClip(dir / "sounds" / (std::string(name) + ".ogg"), 44100 / 2, 44100, 441);
  std::vector<double> millis;
  {
    std::string error;
    auto device = platform::SdlMixerAudioDevice::open(error);
    if (!device) {
      state.SkipWithError(("no audio device: " + error).c_str());
      return;
    }
    MixWatch watch;
    device->setMixObserver([&watch](std::span<const std::int16_t> samples) { watch.see(samples); });
    platform::MemoryCredentialStore credentials;
    GameData data(dir, credentials);
    SoundManager sounds(data, *device, dir / "sounds");
    auto wallStart = steady::now();
    std::uint64_t samplesAtStart = watch.mixedSamples;

    for (auto _ : state) {
      // Start each play from a quiet mixer at an arbitrary point of its buffer period.
      std::uint64_t quiet = watch.silentBuffers;
      waitUntil([&] { return watch.silentBuffers > quiet; });
      std::this_thread::sleep_for(std::chrono::microseconds(millis.size() * 997 % 11000));
      watch.armed = true;
      auto before = steady::now();
      sounds.playSound(SoundManager::SOUND_QUIB_JUMP);
      waitUntil([&] { return !watch.armed; });
      double ms = std::chrono::duration<double, std::milli>(steady::duration(watch.firstSampleAt.load()) -
                                                            before.time_since_epoch())
                      .count();
      state.SetIterationTime(ms / 1000);
      millis.push_back(ms);
      sounds.stopSound(SoundManager::SOUND_QUIB_JUMP);
    }
    double wallSeconds = std::chrono::duration<double>(steady::now() - wallStart).count();
    double mixedSeconds = static_cast<double>(watch.mixedSamples - samplesAtStart) /
                          (platform::SdlMixerAudioDevice::OUTPUT_CHANNELS * device->sampleRate());
    state.counters["mixed_per_wall_second"] = mixedSeconds / wallSeconds;
    device->setMixObserver(nullptr);
  }
  std::filesystem::remove_all(dir);
  std::sort(millis.begin(), millis.end());
  if (millis.empty()) return;
  state.counters["median_ms"] = millis[millis.size() / 2];
  state.counters["p99_ms"] = millis[millis.size() * 99 / 100];
  state.counters["max_ms"] = millis.back();
  state.counters["buffer_ms"] = 1000.0 * platform::SdlMixerAudioDevice::BUFFER_FRAMES / platform::SdlMixerAudioDevice::SAMPLE_RATE;
}

}  // namespace

BENCHMARK(playSoundToFirstMixedSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
