/*
 * Has the runtime write the given draw queue to the image file, and turns its error text, empty on
 * success, into a bool and a debug line.
 */
#include "automation/ScreenshotWriter.h"

#include "platform/system/Log.h"
#include "platform/system/Runtime.h"

namespace automation {

bool ScreenshotWriter::write(platform::Runtime& runtime, const display::RenderQueue& drawn, std::uint32_t clearRgb) const {
  std::string error = runtime.screenshot(drawn, clearRgb, path);
  if (error.empty()) return true;
  platform::debugLine("quib-tavlin: cannot write screenshot " + path.string() + ": " + error);
  return false;
}

}  // namespace automation
