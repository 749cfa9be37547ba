#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/system/SerialWorker.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace platform {

// Plays clips through SDL2_mixer. Every clip is decoded into memory once per file, on a worker thread
// so that loading the long music tracks holds up neither start-up nor a frame: a play of a clip still
// decoding has its channel at once and starts sounding when the samples are there. Every play goes
// through a mixer channel of its own, so the same effect started twice sounds twice. A play from an
// offset is a chunk whose samples begin at that offset, which makes the mixer's own looping restart
// each repetition from the offset. Positions come from the bytes the mixer has taken from each
// channel, so they are exact to the sample rather than to a timer.
class SdlMixerAudioDevice final : public AudioDevice {
 public:
  static constexpr int SAMPLE_RATE = 44100;
  static constexpr int OUTPUT_CHANNELS = 2;
  // 512 frames at 44.1 kHz: a new effect reaches the mix within about 12 ms.
  static constexpr int BUFFER_FRAMES = 512;
  static constexpr int MIXING_CHANNELS = 32;
  // Clips are decoded whole unless told otherwise.
  static constexpr double NEVER_STREAM = -1;

  // Nothing, with the reason in error, when no audio device can be opened. The mixer is one per
  // process: a second device can not be open at the same time. Clips at least streamFromMs long (by
  // their headers) are not decoded into memory but streamed from their file as they play, one at a
  // time (a newer streamed play ends the one before): where there is no thread to decode a long track
  // on, or no memory to hold it. A streamed clip's later repetitions start from the clip's start.
  static std::unique_ptr<SdlMixerAudioDevice> open(std::string& error, double streamFromMs = NEVER_STREAM);

  class OpenKey {
    OpenKey() = default;
    friend class SdlMixerAudioDevice;
  };
  SdlMixerAudioDevice(OpenKey, int rate, int frameBytes, double streamFromMs);
  ~SdlMixerAudioDevice() override;
  SdlMixerAudioDevice(const SdlMixerAudioDevice&) = delete;
  SdlMixerAudioDevice& operator=(const SdlMixerAudioDevice&) = delete;

  Clip loadClip(const std::filesystem::path& file, std::string& error) override;
  void releaseClip(Clip clip) override;
  Channel play(Clip clip, int startMs, int loops, double volume, std::string& error) override;
  void stop(Channel channel) override;
  double position(Channel channel) override;
  bool isPlaying(Channel channel) override;

  // Sees every buffer of mixed output (interleaved 16-bit stereo), on the audio thread; an empty
  // function detaches it. For meters and latency measurements.
  using MixObserver = std::function<void(std::span<const std::int16_t> samples)>;
  void setMixObserver(MixObserver observer);

  int sampleRate() const { return rate; }

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
  struct MusicDeleter {
    void operator()(_Mix_Music* music) const;
  };
  using MusicPtr = std::unique_ptr<_Mix_Music, MusicDeleter>;
  using DecodedClip = std::shared_ptr<Mix_Chunk>;
  // The samples of one file, or why there are none.
  struct Decoded {
    DecodedClip chunk;
    std::string error;
  };
  // One sound file: its length from the headers at once, its samples once the worker has them.
  struct Source {
    std::string name;
    double headerMs = 0;
    std::shared_future<Decoded> samples;
    bool ready() const { return samples.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // Streamed clips keep their file instead of samples, opened at their first play.
    std::filesystem::path streamedFrom;
    MusicPtr stream;
  };
  // The one streamed play; a handle of it that is not the current one has ended.
  struct StreamState {
    Channel handle = NO_CHANNEL;
    std::shared_ptr<Source> source;
    std::optional<double> stoppedAtMs;
    int startMs = 0;
    // The stream reports where it is only once its decoder has moved to the offset; until then, and
    // until the first pass is over, the play stands at least at its offset.
    bool reachedStart = false;
    bool nextPass = false;
  };
  // What one mixer channel is playing, or is to play once its source is decoded; the mixer thread
  // only adds to mixedBytes.
  struct ChannelState {
    Channel handle = NO_CHANNEL;
    std::shared_ptr<Source> waitingFor;  // set while the play waits for its samples
    int startMs = 0;
    double volume = 1;
    Mix_Chunk* view = nullptr;  // nothing until the play has started
    std::uint64_t startFrame = 0;
    std::uint64_t spanFrames = 0;
    int loops = 0;
    std::atomic<std::uint64_t> mixedBytes{0};
  };

  static void countMixed(int channel, void* stream, int length, void* state);
  static void observeMix(void* device, std::uint8_t* stream, int length);
  int slotOf(Channel channel) const;
  bool isFree(int slot) const;
  Mix_Chunk* viewFrom(Mix_Chunk* clip, std::uint64_t startFrame);
  void dropIdleViews();
  Decoded decodeFile(const std::filesystem::path& file) const;
  // Starts the play the slot holds from decoded samples; false, with the reason, when it cannot.
  bool startInSlot(int slot, Mix_Chunk* samples, std::string& error);
  // On the worker, once a source is decoded: the plays that waited for it start now.
  void startWaitingPlays(const std::shared_ptr<Source>& source);
  Channel playStreamed(const std::shared_ptr<Source>& source, int startMs, int loops, double volume, std::string& error);
  double streamPositionMs();

  int rate;
  int frameBytes;
  double streamFromMs;
  // Guards everything below against the worker starting the plays that waited for a decode.
  mutable std::mutex guard;
  std::map<std::string, std::shared_ptr<Source>> decoded;  // by file, for the life of the device
  std::map<Clip, std::shared_ptr<Source>> clips;
  std::map<std::pair<Mix_Chunk*, std::uint64_t>, ChunkPtr> views;  // by decoded chunk and start frame
  std::array<ChannelState, MIXING_CHANNELS> channels;
  StreamState streamed;
  Clip nextClip = 0;
  Channel nextChannel = 0;
  MixObserver observer;
  // Last member: the decodes stop before what they fill is torn down.
  std::unique_ptr<SerialWorker> decoder;
};

}  // namespace platform
