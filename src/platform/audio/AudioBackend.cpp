#include "platform/audio/AudioBackend.h"

#include "platform/audio/recording/RecordingAudioDevice.h"
#include "platform/audio/sdl/SdlMixerAudioDevice.h"
#include "platform/system/Log.h"

namespace platform {

std::unique_ptr<AudioDevice> openAudioBackend(bool headless, const Clock& clock) {
  if (!headless) {
    std::string error;
    if (auto device = SdlMixerAudioDevice::open(error)) return device;
    debugLine("quib-tavlin: no sound (" + error + "); the game runs silently");
  }
  return std::make_unique<RecordingAudioDevice>(clock, RecordingAudioDevice::GAME_LOG_LIMIT);
}

}  // namespace platform
