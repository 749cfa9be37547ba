#pragma once
#include <optional>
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
  std::uint64_t textureId = 0;      // the texture's pixels when queued: new pixels are a new picture

  bool operator==(const DrawCommand& other) const;
};

// What a frame draws, in order, collected from the scene graph and handed to a renderer. Drawing is
// limited to the clip rectangle when there is one (the canvas: nothing spills onto the bars).
class RenderQueue {
 public:
  void clear() {
    commands.clear();
    clipRect.reset();
  }
  void push(DrawCommand command) {
    if (command.texture) command.textureId = command.texture->id();
    commands.push_back(command);
  }
  const std::vector<DrawCommand>& items() const { return commands; }
  void setClip(Rect clip) { clipRect = clip; }
  const std::optional<Rect>& clip() const { return clipRect; }
  // The same picture: nothing to draw again.
  bool sameAs(const RenderQueue& other) const;

 private:
  std::vector<DrawCommand> commands;
  std::optional<Rect> clipRect;
};

inline bool DrawCommand::operator==(const DrawCommand& o) const {
  auto sameRect = [](const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  };
  return texture == o.texture && textureId == o.textureId && sameRect(source, o.source) &&
         sameRect(destination, o.destination) && alpha == o.alpha && tint == o.tint;
}

inline bool RenderQueue::sameAs(const RenderQueue& other) const {
  if (clipRect.has_value() != other.clipRect.has_value()) return false;
  if (clipRect) {
    const Rect& a = *clipRect;
    const Rect& b = *other.clipRect;
    if (a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height) return false;
  }
  return commands == other.commands;
}

}  // namespace display
