#include "platform/audio/sdl/SdlMixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/ClipInfo.h"
#include "platform/system/Log.h"

namespace platform {

void SdlMixerAudioDevice::ChunkDeleter::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
void SdlMixerAudioDevice::MusicDeleter::operator()(_Mix_Music* music) const { Mix_FreeMusic(music); }

std::unique_ptr<SdlMixerAudioDevice> SdlMixerAudioDevice::open(std::string& error, double streamFromMs) {
  if (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0) {
    error = "the mixer is already open";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("cannot start audio: ") + SDL_GetError();
    return nullptr;
  }
  // Without Ogg support each Ogg clip fails to load and is reported on its own; WAV still plays.
  Mix_Init(MIX_INIT_OGG);
  // No format change allowed: SDL converts for the card, and the mixer always works in this format.
  if (Mix_OpenAudioDevice(SAMPLE_RATE, AUDIO_S16SYS, OUTPUT_CHANNELS, BUFFER_FRAMES, nullptr, 0) != 0) {
    error = std::string("cannot open the audio device: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int frequency = 0, outputChannels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &outputChannels);
  Mix_AllocateChannels(MIXING_CHANNELS);
  int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * outputChannels;
  return std::make_unique<SdlMixerAudioDevice>(OpenKey{}, frequency, frameBytes, streamFromMs);
}

SdlMixerAudioDevice::SdlMixerAudioDevice(OpenKey, int sampleRate, int bytesPerFrame, double streamFrom)
    : rate(sampleRate),
      frameBytes(bytesPerFrame),
      streamFromMs(streamFrom),
      // A failed decode leaves its error text in SDL's storage for that thread, which SDL frees on
      // its own threads only.
      decoder(std::make_unique<SerialWorker>([] { SDL_TLSCleanup(); })) {}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
  // No decode may still be writing a chunk while the mixer closes.
  decoder.reset();
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  streamed = StreamState{};
  // Views point into the decoded clips, so they go first.
  views.clear();
  clips.clear();
  decoded.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlMixerAudioDevice::Decoded SdlMixerAudioDevice::decodeFile(const std::filesystem::path& file) const {
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (!chunk) return {nullptr, file.filename().string() + ": " + Mix_GetError()};
  DecodedClip clip(chunk, ChunkDeleter{});
  if (chunk->alen < static_cast<Uint32>(frameBytes)) return {nullptr, file.filename().string() + " holds no sound"};
  return {std::move(clip), {}};
}

AudioDevice::Clip SdlMixerAudioDevice::loadClip(const std::filesystem::path& file, std::string& error) {
  std::lock_guard<std::mutex> hold(guard);
  std::string key = file.lexically_normal().string();
  auto known = decoded.find(key);
  if (known == decoded.end()) {
    // The headers are read now, so a missing or foreign file is refused at once; only the samples
    // are left to the worker.
    auto info = ClipInfo::read(file, error);
    if (!info) return NO_CLIP;
    if (info->frames == 0) {
      error = file.filename().string() + " holds no sound";
      return NO_CLIP;
    }
    auto source = std::make_shared<Source>();
    source->name = file.filename().string();
    source->headerMs = info->lengthMs();
    if (streamFromMs >= 0 && source->headerMs >= streamFromMs) {
      source->streamedFrom = file;
      known = decoded.emplace(key, std::move(source)).first;
      Clip clip = nextClip++;
      clips[clip] = known->second;
      return clip;
    }
    auto promise = std::make_shared<std::promise<Decoded>>();
    source->samples = promise->get_future().share();
    decoder->post([this, file, promise, source] {
      promise->set_value(decodeFile(file));
      startWaitingPlays(source);
    });
    known = decoded.emplace(key, std::move(source)).first;
  }
  Clip clip = nextClip++;
  clips[clip] = known->second;
  return clip;
}

void SdlMixerAudioDevice::releaseClip(Clip clip) {
  std::lock_guard<std::mutex> hold(guard);
  // The decoded samples stay with the file, so a play still going is not cut off.
  clips.erase(clip);
}

int SdlMixerAudioDevice::slotOf(Channel channel) const {
  if (channel == NO_CHANNEL) return -1;
  for (int slot = 0; slot < MIXING_CHANNELS; ++slot) {
    if (channels[static_cast<std::size_t>(slot)].handle == channel) return slot;
  }
  return -1;
}

bool SdlMixerAudioDevice::isFree(int slot) const { return !channels[static_cast<std::size_t>(slot)].waitingFor && !Mix_Playing(slot); }

void SdlMixerAudioDevice::dropIdleViews() {
  for (auto view = views.begin(); view != views.end();) {
    bool inUse = false;
    for (int slot = 0; slot < MIXING_CHANNELS && !inUse; ++slot) {
      inUse = channels[static_cast<std::size_t>(slot)].view == view->second.get() && Mix_Playing(slot);
    }
    view = inUse ? std::next(view) : views.erase(view);
  }
}

Mix_Chunk* SdlMixerAudioDevice::viewFrom(Mix_Chunk* clip, std::uint64_t startFrame) {
  auto key = std::make_pair(clip, startFrame);
  auto known = views.find(key);
  if (known != views.end()) return known->second.get();
  std::uint64_t skip = startFrame * static_cast<std::uint64_t>(frameBytes);
  // The view borrows the decoded samples; freeing it leaves them alone.
  Mix_Chunk* view = Mix_QuickLoad_RAW(clip->abuf + skip, static_cast<Uint32>(clip->alen - skip));
  if (!view) return nullptr;
  return views.emplace(key, ChunkPtr(view)).first->second.get();
}

AudioDevice::Channel SdlMixerAudioDevice::play(Clip clip, int startMs, int loops, double volume, std::string& error) {
  std::lock_guard<std::mutex> hold(guard);
  auto found = clips.find(clip);
  if (found == clips.end()) {
    error = "no clip " + std::to_string(clip);
    return NO_CHANNEL;
  }
  const Source& source = *found->second;
  if (!source.streamedFrom.empty()) return playStreamed(found->second, startMs, loops, volume, error);
  const bool ready = source.ready();
  if (ready && !source.samples.get().chunk) {
    error = source.samples.get().error;
    return NO_CHANNEL;
  }
  // Until the samples are there, the headers tell how long the clip is.
  const double clipMs = ready ? static_cast<double>(source.samples.get().chunk->alen / static_cast<Uint32>(frameBytes)) *
                                    1000.0 / rate
                              : source.headerMs;
  if (startMs < 0 || startMs >= clipMs) {
    error = "start " + std::to_string(startMs) + " ms is outside the clip (" +
            std::to_string(static_cast<long long>(clipMs)) + " ms)";
    return NO_CHANNEL;
  }
  if (loops < 0) {
    error = "negative loop count";
    return NO_CHANNEL;
  }
  int slot = 0;
  while (slot < MIXING_CHANNELS && !isFree(slot)) ++slot;
  if (slot == MIXING_CHANNELS) {
    error = "no free channel";
    return NO_CHANNEL;
  }
  ChannelState& state = channels[static_cast<std::size_t>(slot)];
  state.handle = nextChannel++;
  state.startMs = startMs;
  state.loops = loops;
  state.volume = volume;
  state.view = nullptr;
  state.waitingFor = nullptr;
  if (!ready) {
    state.waitingFor = found->second;
    return state.handle;
  }
  if (!startInSlot(slot, source.samples.get().chunk.get(), error)) return NO_CHANNEL;
  return state.handle;
}

bool SdlMixerAudioDevice::startInSlot(int slot, Mix_Chunk* samples, std::string& error) {
  ChannelState& state = channels[static_cast<std::size_t>(slot)];
  std::uint64_t clipFrames = samples->alen / static_cast<Uint32>(frameBytes);
  auto startFrame = static_cast<std::uint64_t>(std::llround(state.startMs * static_cast<double>(rate) / 1000.0));
  if (startFrame >= clipFrames) {
    error = "start " + std::to_string(state.startMs) + " ms is outside the clip (" +
            std::to_string(clipFrames * 1000 / static_cast<std::uint64_t>(rate)) + " ms)";
    state.handle = NO_CHANNEL;
    return false;
  }
  dropIdleViews();
  Mix_Chunk* view = viewFrom(samples, startFrame);
  if (!view) {
    error = Mix_GetError();
    state.handle = NO_CHANNEL;
    return false;
  }
  // The slot is idle, so the mixer does not touch its state until the play below starts it, and the
  // counting effect stays registered: the mixer only drops effects when a play ends.
  state.view = view;
  state.startFrame = startFrame;
  state.spanFrames = clipFrames - startFrame;
  state.mixedBytes.store(0);
  Mix_Volume(slot, static_cast<int>(std::lround(std::clamp(state.volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
  if (Mix_RegisterEffect(slot, countMixed, nullptr, &state) == 0 || Mix_PlayChannel(slot, view, state.loops) < 0) {
    error = Mix_GetError();
    Mix_UnregisterAllEffects(slot);
    state.handle = NO_CHANNEL;
    state.view = nullptr;
    return false;
  }
  return true;
}

void SdlMixerAudioDevice::startWaitingPlays(const std::shared_ptr<Source>& source) {
  std::lock_guard<std::mutex> hold(guard);
  const Decoded& samples = source->samples.get();
  for (int slot = 0; slot < MIXING_CHANNELS; ++slot) {
    ChannelState& state = channels[static_cast<std::size_t>(slot)];
    if (state.waitingFor != source) continue;
    state.waitingFor = nullptr;
    std::string error = samples.error;
    if (!samples.chunk || !startInSlot(slot, samples.chunk.get(), error)) {
      state.handle = NO_CHANNEL;
      debugLine("sound " + source->name + " cannot play: " + error);
    }
  }
}

void SdlMixerAudioDevice::stop(Channel channel) {
  std::lock_guard<std::mutex> hold(guard);
  if (channel != NO_CHANNEL && channel == streamed.handle) {
    if (!streamed.stoppedAtMs) streamed.stoppedAtMs = streamPositionMs();
    Mix_HaltMusic();
    return;
  }
  int slot = slotOf(channel);
  if (slot < 0) return;
  channels[static_cast<std::size_t>(slot)].waitingFor = nullptr;  // a play stopped before its samples came never starts
  if (Mix_Playing(slot)) Mix_HaltChannel(slot);
}

double SdlMixerAudioDevice::position(Channel channel) {
  std::lock_guard<std::mutex> hold(guard);
  if (channel != NO_CHANNEL && channel == streamed.handle) return streamPositionMs();
  int slot = slotOf(channel);
  if (slot < 0) return 0;
  const ChannelState& state = channels[static_cast<std::size_t>(slot)];
  if (!state.view) return state.startMs;  // not started yet (or stopped before it could)
  std::uint64_t frames = state.mixedBytes.load() / static_cast<std::uint64_t>(frameBytes);
  std::uint64_t total = state.spanFrames * (static_cast<std::uint64_t>(state.loops) + 1);
  std::uint64_t at = frames >= total ? state.startFrame + state.spanFrames : state.startFrame + frames % state.spanFrames;
  return static_cast<double>(at) * 1000.0 / rate;
}

bool SdlMixerAudioDevice::isPlaying(Channel channel) {
  std::lock_guard<std::mutex> hold(guard);
  if (channel != NO_CHANNEL && channel == streamed.handle) return !streamed.stoppedAtMs && Mix_PlayingMusic() != 0;
  int slot = slotOf(channel);
  return slot >= 0 && (channels[static_cast<std::size_t>(slot)].waitingFor || Mix_Playing(slot));
}

AudioDevice::Channel SdlMixerAudioDevice::playStreamed(const std::shared_ptr<Source>& source, int startMs, int loops,
                                                       double volume, std::string& error) {
  if (startMs < 0 || startMs >= source->headerMs) {
    error = "start " + std::to_string(startMs) + " ms is outside the clip (" +
            std::to_string(static_cast<long long>(source->headerMs)) + " ms)";
    return NO_CHANNEL;
  }
  if (loops < 0) {
    error = "negative loop count";
    return NO_CHANNEL;
  }
  // Opening reads the headers only; the samples are decoded as the mixer asks for them. The format is
  // told by the contents, as for decoded clips, not by the file's name.
  if (!source->stream) {
    if (SDL_RWops* file = SDL_RWFromFile(source->streamedFrom.c_str(), "rb")) source->stream.reset(Mix_LoadMUS_RW(file, 1));
  }
  if (!source->stream) {
    error = source->name + ": " + Mix_GetError();
    return NO_CHANNEL;
  }
  Mix_HaltMusic();
  streamed = StreamState{};
  Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
  // The mixer counts passes, not repetitions, and takes 0 and 1 alike for a single pass.
  const int passes = loops == 0 ? 0 : loops + 1;
  if (Mix_FadeInMusicPos(source->stream.get(), passes, 0, startMs / 1000.0) != 0) {
    error = source->name + ": " + Mix_GetError();
    return NO_CHANNEL;
  }
  streamed.handle = nextChannel++;
  streamed.source = source;
  streamed.startMs = startMs;
  return streamed.handle;
}

double SdlMixerAudioDevice::streamPositionMs() {
  if (streamed.stoppedAtMs) return *streamed.stoppedAtMs;
  if (!Mix_PlayingMusic()) return streamed.source ? streamed.source->headerMs : 0;
  const double seconds = Mix_GetMusicPosition(streamed.source->stream.get());
  double at = seconds < 0 ? 0 : std::min(seconds * 1000.0, streamed.source->headerMs);
  if (!streamed.nextPass) {
    if (at >= streamed.startMs) {
      streamed.reachedStart = true;
    } else if (streamed.reachedStart) {
      streamed.nextPass = true;  // back before the offset: a later pass, which starts at the clip's start
    }
  }
  if (!streamed.nextPass) at = std::max(at, static_cast<double>(streamed.startMs));
  return at;
}

void SdlMixerAudioDevice::countMixed(int, void*, int length, void* state) {
  static_cast<ChannelState*>(state)->mixedBytes.fetch_add(static_cast<std::uint64_t>(length), std::memory_order_relaxed);
}

void SdlMixerAudioDevice::observeMix(void* device, std::uint8_t* stream, int length) {
  auto* self = static_cast<SdlMixerAudioDevice*>(device);
  if (self->observer) {
    self->observer({reinterpret_cast<const std::int16_t*>(stream), static_cast<std::size_t>(length) / sizeof(std::int16_t)});
  }
}

void SdlMixerAudioDevice::setMixObserver(MixObserver newObserver) {
  // Unhooked first, so the audio thread never sees the function while it changes.
  Mix_SetPostMix(nullptr, nullptr);
  observer = std::move(newObserver);
  if (observer) Mix_SetPostMix(observeMix, this);
}

}  // namespace platform
