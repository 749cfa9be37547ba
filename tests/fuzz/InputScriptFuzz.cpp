// Input scripts of any shape. A script either parses or is refused with the line that is wrong; a
// parsed one hands out its events by frame, each carrying the line it came from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "automation/InputScript.h"

namespace {
using fuzz_support::require;
// Frames a script of a few lines is likely to name, and the ends of the range.
constexpr std::uint64_t PROBED_FRAMES[] = {0, 1, 2, 3, 5, 10, 30, 100, 1000, UINT64_MAX};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  std::string error;
  auto script = automation::InputScript::parse(text, "fuzz.script", error);
  if (!script) {
    require(error.starts_with("fuzz.script:"), "a refusal names the script and its line");
    return 0;
  }
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  for (std::uint64_t frame : PROBED_FRAMES) {
    for (const automation::ScriptEvent& event : script->eventsFor(frame)) {
      require(frame != 0, "no event is due before the first frame");
      require(event.line >= 1 && static_cast<std::size_t>(event.line) <= lines, "an event names a line of the script");
      if (event.type == automation::ScriptEvent::Type::TAP) require(!event.name.empty(), "a tap names its target");
    }
  }
  return 0;
}
