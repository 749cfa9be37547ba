#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/ClipInfo.h"
#include "platform/system/Clock.h"

namespace platform {

// Plays nothing and remembers every call. Clips are read only as far as their length, and a play's
// position runs with the given clock, so pausing and resuming in a headless run behaves as it would
// on a sound card: a play ends after its repetitions, and only so many channels play at once.
class RecordingAudioDevice final : public AudioDevice {
 public:
  static constexpr int MIXING_CHANNELS = 32;
  // The oldest entries go first beyond the limit, so a long headless run does not grow without bound.
  static constexpr std::size_t LOG_LIMIT = 65536;
  // What a game process keeps: nothing in it reads the log, which only serves tests and debugging.
  static constexpr std::size_t GAME_LOG_LIMIT = 1024;

  struct Call {
    enum class Kind { LOAD, RELEASE, PLAY, STOP, POSITION, IS_PLAYING };
    Kind kind = Kind::LOAD;
    std::string clipName;  // the file's name without its folder and extension
    Clip clip = NO_CLIP;
    int startMs = 0;
    int loops = 0;
    double volume = 0;
    Channel channel = NO_CHANNEL;  // the channel a play got, or the one asked about or stopped
    double positionMs = 0;         // what a position query answered
    std::string error;             // why a load or a play failed
  };

  explicit RecordingAudioDevice(const Clock& clock, std::size_t logLimit = LOG_LIMIT);

  Clip loadClip(const std::filesystem::path& file, std::string& error) override;
  void releaseClip(Clip clip) override;
  Channel play(Clip clip, int startMs, int loops, double volume, std::string& error) override;
  void stop(Channel channel) override;
  double position(Channel channel) override;
  bool isPlaying(Channel channel) override;

  const std::deque<Call>& calls() const { return log; }
  void clearCalls() { log.clear(); }
  // Every later play fails with this reason (a device that went away), until cleared with nothing.
  void failPlays(std::optional<std::string> reason) { playFailure = std::move(reason); }

 private:
  struct LoadedClip {
    std::string name;
    ClipInfo info;
  };
  struct Play {
    Channel handle = NO_CHANNEL;
    std::string clipName;
    double clipMs = 0;
    int startMs = 0;
    int loops = 0;
    std::uint64_t startedAt = 0;
    std::optional<std::uint64_t> stoppedAt;
  };

  static Call entry(Call::Kind kind, std::string clipName, Channel channel = NO_CHANNEL);
  void record(Call call);
  Play* find(Channel channel);
  bool sounding(const Play& play) const;
  double positionOf(const Play& play) const;

  const Clock& clock;
  std::size_t limit;
  std::map<Clip, LoadedClip> clips;
  std::array<Play, MIXING_CHANNELS> channels;
  Clip nextClip = 0;
  Channel nextChannel = 0;
  std::optional<std::string> playFailure;
  std::deque<Call> log;
};

}  // namespace platform
