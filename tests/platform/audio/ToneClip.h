#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// Writes a 16-bit stereo PCM WAV of a steady tone, exactly `frames` frames long. The clip's
// contents, not its file name, tell the audio backends its format, so it may be named <asset>.ogg.
inline void writeToneClip(const std::filesystem::path& file, std::uint32_t frames, int sampleRate = 44100,
                          double frequency = 440) {
  constexpr std::uint16_t CHANNELS = 2;
  constexpr std::uint16_t BITS = 16;
  const std::uint32_t dataBytes = frames * CHANNELS * (BITS / 8);
  std::string bytes;
  auto put = [&bytes](std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  bytes += "RIFF";
  put(36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(CHANNELS, 2);
  put(static_cast<std::uint32_t>(sampleRate), 4);
  put(static_cast<std::uint32_t>(sampleRate) * CHANNELS * (BITS / 8), 4);
  put(CHANNELS * (BITS / 8), 2);
  put(BITS, 2);
  bytes += "data";
  put(dataBytes, 4);
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    auto sample = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * frequency * frame / sampleRate));
    put(static_cast<std::uint16_t>(sample), 2);
    put(static_cast<std::uint16_t>(sample), 2);
  }
  std::ofstream(file, std::ios::binary) << bytes;
}

// A clip of whole milliseconds at 44.1 kHz.
inline void writeToneClipMs(const std::filesystem::path& file, int milliseconds) {
  writeToneClip(file, static_cast<std::uint32_t>(milliseconds) * 441 / 10);
}

}  // namespace testing_support
