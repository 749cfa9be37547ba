#pragma once
#include <string_view>

namespace platform {

// The game's debug output: one line to standard error. There is no log file.
void debugLine(std::string_view line);

}  // namespace platform
