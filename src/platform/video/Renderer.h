#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/display/RenderQueue.h"

namespace video {

// Draws a frame's quads and shows it. Window pixels are the unit of the queue.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void draw(const display::RenderQueue& queue, std::uint32_t clearRgb) = 0;
  virtual void present() = 0;
  // Writes what the last draw produced as a PNG; an empty result means success, else the reason.
  virtual std::string writePng(const std::filesystem::path& file) = 0;
  // The GPU lost its textures: forget the GPU copies, they are rebuilt from the kept pixels.
  virtual void deviceReset() = 0;
  // Whether present() waits for the display's refresh (then it paces the frame loop).
  virtual bool presentsInVsync() const { return false; }
};

}  // namespace video
