#pragma once

namespace platform {

// Sound playback: clips, channels, volumes, positions. The SDL2_mixer backend plays them; the
// recording backend logs every call for tests and headless runs.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
};

}  // namespace platform
