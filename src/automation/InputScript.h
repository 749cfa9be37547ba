#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Events.h"

namespace automation {

// One event of an input script, delivered just before its frame's per-frame handlers.
struct ScriptEvent {
  // A controller's buttons arrive as KEY_DOWN and KEY_UP of their keys (display::isPadKey).
  enum class Type { KEY_DOWN, KEY_UP, TOUCH_BEGIN, TOUCH_END, TAP, TEXT, DEACTIVATE, ACTIVATE, QUIT };
  Type type = Type::QUIT;
  display::Key key = display::Key::OTHER;
  float x = 0;  // design units
  float y = 0;
  display::PointerId finger = 0;  // touch-begin and touch-end
  std::string name;        // tap target
  std::size_t index = 0;   // tap: the K-th object of that name, or the topmost
  bool topmost = true;
  std::string text;
  int line = 0;
};

// "FRAME EVENT [ARGS]" lines; '#' starts a comment.
class InputScript {
 public:
  // Nothing on a malformed script; error names the line and the problem.
  static std::optional<InputScript> parse(const std::string& text, const std::string& sourceName, std::string& error);
  static std::optional<InputScript> load(const std::filesystem::path& file, std::string& error);

  // The events of one frame, in file order.
  const std::vector<ScriptEvent>& eventsFor(std::uint64_t frame) const;
  bool empty() const { return byFrame.empty(); }

 private:
  std::map<std::uint64_t, std::vector<ScriptEvent>> byFrame;
};

}  // namespace automation
