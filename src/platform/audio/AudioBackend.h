#pragma once
#include <memory>

#include "platform/audio/AudioDevice.h"
#include "platform/system/Clock.h"

namespace platform {

// The sound card through SDL2_mixer, or the recording backend when headless. A machine without a
// usable audio device gets the recording backend too, after one debug line: the game then runs silently.
std::unique_ptr<AudioDevice> openAudioBackend(bool headless, const Clock& clock);

}  // namespace platform
