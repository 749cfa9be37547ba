#include "platform/audio/AudioBackend.h"

#include "platform/audio/recording/RecordingAudioDevice.h"
#include "platform/audio/sdl/SdlMixerAudioDevice.h"
#include "platform/system/Log.h"

namespace platform {

namespace {
#ifdef __EMSCRIPTEN__
// A page has no thread to decode a long track on while the game goes on: the music streams from its
// file as it plays; effects are short and still decoded whole, in tasks of their own.
constexpr double STREAM_FROM_MS = 10000;
#else
constexpr double STREAM_FROM_MS = SdlMixerAudioDevice::NEVER_STREAM;
#endif
}  // namespace

std::unique_ptr<AudioDevice> openAudioBackend(bool headless, const Clock& clock) {
  if (!headless) {
    std::string error;
    if (auto device = SdlMixerAudioDevice::open(error, STREAM_FROM_MS)) return device;
    debugLine("quib-tavlin: no sound (" + error + "); the game runs silently");
  }
  return std::make_unique<RecordingAudioDevice>(clock, RecordingAudioDevice::GAME_LOG_LIMIT);
}

}  // namespace platform
