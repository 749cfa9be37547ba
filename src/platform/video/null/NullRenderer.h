#pragma once
#include "platform/video/Renderer.h"

namespace video {

// Draws nothing: headless runs and tests.
class NullRenderer final : public Renderer {
 public:
  void draw(const display::RenderQueue&, std::uint32_t) override {}
  void present() override {}
  std::string writePng(const std::filesystem::path&) override { return "the null renderer keeps no pixels"; }
  void deviceReset() override {}
};

}  // namespace video
