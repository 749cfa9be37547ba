#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// A sound file's length, read from its headers without decoding it: enough for a backend that plays
// nothing to know when a play would end.
struct ClipInfo {
  int sampleRate = 0;
  std::uint64_t frames = 0;

  double lengthMs() const { return sampleRate > 0 ? static_cast<double>(frames) * 1000.0 / sampleRate : 0; }

  // Nothing, with the reason in error, for a file that cannot be read or is neither a PCM WAV nor an
  // Ogg Vorbis file.
  static std::optional<ClipInfo> read(const std::filesystem::path& file, std::string& error);
};

}  // namespace platform
