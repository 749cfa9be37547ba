/*
 * Simulates playback with arithmetic on the clock: a play is stored as a start time, a span and a
 * loop count, and whether it sounds and where it is are worked out only when asked. Loading fills
 * the clip table, playing copies what it needs from there into a slot, and later calls find that
 * slot by its handle. Each call of the device interface adds one log entry, failed ones included.
 */
#include "platform/audio/recording/RecordingAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace platform {

RecordingAudioDevice::RecordingAudioDevice(const Clock& deviceClock, std::size_t logLimit)
    : clock(deviceClock), limit(logLimit) {}

RecordingAudioDevice::Call RecordingAudioDevice::entry(Call::Kind kind, std::string clipName, Channel channel) {
  Call call;
  call.kind = kind;
  call.clipName = std::move(clipName);
  call.channel = channel;
  return call;
}

void RecordingAudioDevice::record(Call call) {
  if (log.size() >= limit) log.pop_front();
  log.push_back(std::move(call));
}

AudioDevice::Clip RecordingAudioDevice::loadClip(const std::filesystem::path& file, std::string& error) {
  Call call = entry(Call::Kind::LOAD, file.stem().string());
  auto info = ClipInfo::read(file, error);
  // An empty clip is refused here, as it has no position at which a play could start.
  if (!info || info->frames == 0) {
    if (info) error = file.filename().string() + " holds no sound";
    call.error = error;
    record(std::move(call));
    return NO_CLIP;
  }
  Clip clip = nextClip++;
  clips[clip] = {call.clipName, *info};
  call.clip = clip;
  record(std::move(call));
  return clip;
}

// Plays keep their own copy of the name and length, so one still going is not affected.
void RecordingAudioDevice::releaseClip(Clip clip) {
  auto found = clips.find(clip);
  Call call = entry(Call::Kind::RELEASE, found != clips.end() ? found->second.name : std::string());
  call.clip = clip;
  record(std::move(call));
  if (found != clips.end()) clips.erase(found);
}

// A clip of 1000 ms started at 400 with 2 loops has a span of 600 ms and sounds for 1800 ms.
// Adding 1.0 keeps the sum in floating point, where the largest loop count cannot overflow.
bool RecordingAudioDevice::sounding(const Play& play) const {
  if (play.handle == NO_CHANNEL || play.stoppedAt) return false;
  double span = play.clipMs - play.startMs;
  return static_cast<double>(clock.millis() - play.startedAt) < span * (play.loops + 1.0);
}

// In that same play, 700 ms after the start gives 400 + 100 = 500. A stopped play is measured up
// to its stop, so its position stays put.
double RecordingAudioDevice::positionOf(const Play& play) const {
  std::uint64_t until = play.stoppedAt ? *play.stoppedAt : clock.millis();
  double elapsed = static_cast<double>(until - play.startedAt);
  double span = play.clipMs - play.startMs;
  // Must use the same bound as the test for sounding; otherwise a play that has just ended would
  // wrap round to its start offset.
  if (elapsed >= span * (play.loops + 1.0)) return play.clipMs;
  return play.startMs + std::fmod(elapsed, span);
}

// Finds ended plays too, until their slot is taken again. Unused slots carry NO_CHANNEL, so that
// value must be turned away before the search.
RecordingAudioDevice::Play* RecordingAudioDevice::find(Channel channel) {
  if (channel == NO_CHANNEL) return nullptr;
  for (auto& play : channels) {
    if (play.handle == channel) return &play;
  }
  return nullptr;
}

// The first check that fails gives the reason, with a forced failure ahead of the rest. The start
// must lie before the clip's end, which keeps the span above zero for the position's remainder.
AudioDevice::Channel RecordingAudioDevice::play(Clip clip, int startMs, int loops, double volume, std::string& error) {
  Call call = entry(Call::Kind::PLAY, std::string());
  call.clip = clip;
  call.startMs = startMs;
  call.loops = loops;
  call.volume = std::clamp(volume, 0.0, 1.0);
  auto found = clips.find(clip);
  // Takes the first slot that is not sounding; reusing it forgets the handle of the play that was
  // there.
  auto free = std::find_if(channels.begin(), channels.end(), [this](const Play& p) { return !sounding(p); });
  if (found != clips.end()) call.clipName = found->second.name;
  if (playFailure) {
    error = *playFailure;
  } else if (found == clips.end()) {
    error = "no clip " + std::to_string(clip);
  } else if (startMs < 0 || startMs >= found->second.info.lengthMs()) {
    error = "start " + std::to_string(startMs) + " ms is outside the clip (" +
            std::to_string(static_cast<int>(found->second.info.lengthMs())) + " ms)";
  } else if (loops < 0) {
    error = "negative loop count";
  } else if (free == channels.end()) {
    error = "no free channel";
  } else {
    *free = {nextChannel++, call.clipName, found->second.info.lengthMs(), startMs, loops, clock.millis(), std::nullopt};
    call.channel = free->handle;
    record(std::move(call));
    return free->handle;
  }
  call.error = error;
  record(std::move(call));
  return NO_CHANNEL;
}

void RecordingAudioDevice::stop(Channel channel) {
  Play* play = find(channel);
  record(entry(Call::Kind::STOP, play ? play->clipName : std::string(), channel));
  // Only a play still sounding is marked, so stopping one that has ended leaves its position at
  // the clip's length, and a second stop does not move the first.
  if (play && sounding(*play)) play->stoppedAt = clock.millis();
}

double RecordingAudioDevice::position(Channel channel) {
  Play* play = find(channel);
  double at = play ? positionOf(*play) : 0;
  Call call = entry(Call::Kind::POSITION, play ? play->clipName : std::string(), channel);
  call.positionMs = at;
  record(std::move(call));
  return at;
}

bool RecordingAudioDevice::isPlaying(Channel channel) {
  Play* play = find(channel);
  record(entry(Call::Kind::IS_PLAYING, play ? play->clipName : std::string(), channel));
  return play && sounding(*play);
}

}  // namespace platform
