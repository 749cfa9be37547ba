#pragma once
#include <memory>

#include "platform/display/Container.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"

// One layer of the stage background. With a second picture the layer is two copies side by side, so
// that it can scroll by half its width and jump back without a seam.
class BgLayer : public display::Container {
 public:
  static constexpr double DEFAULT_PARALLAX = 0.2;

  explicit BgLayer(display::TexturePtr first, display::TexturePtr second = nullptr);

  void setParallax(double factor) { parallax = factor; }
  double getParalax() const { return parallax; }

 private:
  std::shared_ptr<display::Image> image1;
  std::shared_ptr<display::Image> image2;
  double parallax = DEFAULT_PARALLAX;
};
