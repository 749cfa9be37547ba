#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/display/RenderQueue.h"

namespace platform {
class Runtime;
}

namespace automation {

// --screenshot FILE --at N: the frame drawn after rule frame N, as a PNG.
class ScreenshotWriter {
 public:
  ScreenshotWriter(std::filesystem::path file, std::uint64_t atFrame) : path(std::move(file)), frame(atFrame) {}

  bool wants(std::uint64_t drawnFrame) const { return drawnFrame == frame; }
  // Writes the frame; false, after one debug line, when the file cannot be written.
  bool write(platform::Runtime& runtime, const display::RenderQueue& drawn, std::uint32_t clearRgb) const;

 private:
  std::filesystem::path path;
  std::uint64_t frame;
};

}  // namespace automation
