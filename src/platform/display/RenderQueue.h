#pragma once
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/display/Texture.h"

namespace display {

// One textured quad in stage units. A negative width or height mirrors the quad.
struct DrawCommand {
  const Texture* texture = nullptr;
  Rect source;
  Rect destination;
  float alpha = 1;
  std::uint32_t tint = 0xffffffff;  // multiplied into the texture's colour
};

// What a frame draws, in order, collected from the scene graph and handed to a renderer.
class RenderQueue {
 public:
  void clear() { commands.clear(); }
  void push(const DrawCommand& command) { commands.push_back(command); }
  const std::vector<DrawCommand>& items() const { return commands; }

 private:
  std::vector<DrawCommand> commands;
};

}  // namespace display
