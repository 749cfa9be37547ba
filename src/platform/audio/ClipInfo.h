#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// A sound file's length, read from its headers without decoding it: enough for a backend that plays
// nothing to know when a play would end.
struct ClipInfo {
  // Far above the game's own clips (the longest track is under a megabyte and a minute), low enough
  // that a hostile file given with --assets cannot make the decoder fill the memory.
  static constexpr std::uintmax_t MAX_FILE_BYTES = 16u * 1024 * 1024;
  static constexpr double MAX_LENGTH_MS = 10 * 60 * 1000.0;
  static constexpr int MAX_SAMPLE_RATE = 192000;

  int sampleRate = 0;
  std::uint64_t frames = 0;

  double lengthMs() const { return sampleRate > 0 ? static_cast<double>(frames) * 1000.0 / sampleRate : 0; }

  // Nothing, with the reason in error, for a file that cannot be read, is neither a PCM WAV nor an
  // Ogg Vorbis file, or is beyond the bounds above.
  static std::optional<ClipInfo> read(const std::filesystem::path& file, std::string& error);
};

}  // namespace platform
