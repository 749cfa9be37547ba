#pragma once
#include <filesystem>
#include <string>

namespace platform {

// Sound playback: clips, channels, volumes, positions. The SDL2_mixer backend plays them; the
// recording backend logs every call for tests and headless runs.
//
// A channel handle names one play of a clip, never a mixer slot: once a play has ended its handle is
// never given out again, so stopping an old handle can not silence a newer sound.
class AudioDevice {
 public:
  using Clip = int;
  using Channel = int;
  static constexpr Clip NO_CLIP = -1;
  static constexpr Channel NO_CHANNEL = -1;

  virtual ~AudioDevice() = default;

  // Reads a sound file (WAV or Ogg Vorbis). NO_CLIP, with the reason in error, when it cannot. A file
  // loaded before is not decoded again, so making a fresh clip of a known file is cheap.
  virtual Clip loadClip(const std::filesystem::path& file, std::string& error) = 0;
  // The handle becomes invalid; a play of it that is still going goes on to its end.
  virtual void releaseClip(Clip clip) = 0;

  // Plays the clip from startMs to its end, then `loops` more times, each time again from startMs
  // (0 plays it once), at volume 0 (silent) to 1 (full) on a free channel of its own. NO_CHANNEL,
  // with the reason in error, when it cannot.
  virtual Channel play(Clip clip, int startMs, int loops, double volume, std::string& error) = 0;
  // Stops that play; nothing for a play that has ended or a handle the device never gave out.
  virtual void stop(Channel channel) = 0;
  // Milliseconds into the clip where the play is now (from startMs up to the clip's length); where it
  // stopped once stopped, the clip's length once it has played out, 0 for a handle the device no
  // longer knows.
  virtual double position(Channel channel) = 0;
  virtual bool isPlaying(Channel channel) = 0;
};

}  // namespace platform
