#pragma once
#include "platform/system/BrowserDevice.h"

namespace platform {

// The device as the page's browser describes it (user agent, touch points, primary pointer).
BrowserDevice readPageDevice();

}  // namespace platform
