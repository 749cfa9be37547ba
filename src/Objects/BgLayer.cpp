/*
 * Sets the optional second picture flush against the first one's right edge; without one, image2
 * stays null.
 */
#include "Objects/BgLayer.h"

BgLayer::BgLayer(display::TexturePtr first, display::TexturePtr second)
    : image1(std::make_shared<display::Image>(std::move(first))) {
  addChild(image1);
  if (second) {
    image2 = std::make_shared<display::Image>(std::move(second));
    image2->x = image1->width();
    addChild(image2);
  }
}
