// Process entry of the page: the command line from the query string, then the game on the browser's
// frame callback (requestAnimationFrame), which a page must return to between frames.
#include <emscripten.h>
#include <emscripten/console.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Main/Application.h"
#include "automation/CommandLine.h"
#include "automation/QueryCommandLine.h"
#include "platform/Platform.h"
#include "platform/system/Log.h"
#include "platform/storage/web/IndexedDbKeyValueStore.h"
#include "platform/system/web/PageDevice.h"
#include "platform/system/web/WebHostPage.h"

namespace {

// clang-format off
// The desktop's one-line message, shown on the page itself (an element the page may style).
EM_JS(void, quib_page_message, (const char* text), {
  let line = document.getElementById("quib-message");
  if (!line) {
    line = document.createElement("p");
    line.id = "quib-message";
    line.setAttribute("role", "alert");
    document.body.appendChild(line);
  }
  line.textContent = UTF8ToString(text);
});
// clang-format on

// Passes after the start image is drawn before the art is built: the browser shows a frame once the
// pass that drew it returns, and the pass after that is the first one certain to come after it.
constexpr unsigned START_IMAGE_PASSES = 2;
constexpr std::string_view OPEN_ELSEWHERE =
    "Quib Tavlin is already open in another tab or window. Close it there to play here.";

// Lives for the page: the frame callback reaches it after main has returned.
struct Page {
  std::unique_ptr<Application> app;
  bool countsFrames = false;
};

Page& page() {
  static Page instance;
  return instance;
}

void showOnPage(const std::string& line) { quib_page_message(line.c_str()); }

void frame(void*) {
  Page& current = page();
  if (current.app->step()) return;
  emscripten_cancel_main_loop();
  current.app->finish();
  if (!current.app->failure().empty()) showOnPage(current.app->failure());
  // Scripted runs (frames=N) say when they are through, for whoever drives the page.
  if (current.countsFrames && current.app->framesDone()) emscripten_console_log("done");
}

}  // namespace

int main() {
  // The clock counts from here: present logs and the rules' first step measure from the start.
  platform::Platform::get().clock();
  // The page around the game: its input elements for the text fields, its hidden and shown events.
  platform::Platform::get().setHostPage(std::make_unique<platform::WebHostPage>());
  std::string error;
  const std::string query = emscripten_run_script_string("location.search");
  std::optional<automation::QueryCommandLine> line = automation::QueryCommandLine::parse(query, error);
  std::optional<automation::CommandLine> options;
  if (line) options = automation::CommandLine::parse(line->arguments, error);
  if (!options) {
    const std::string message = "quib-tavlin: " + error;
    platform::debugLine(message);
    showOnPage(message);
    return Application::EXIT_BAD_INPUT;
  }
  // One tab plays at a time: a second one says so and starts nothing, so it neither shows nor saves
  // progress that the other tab would overwrite.
  if (platform::IndexedDbKeyValueStore::openInAnotherTab()) {
    platform::debugLine(std::string(OPEN_ELSEWHERE));
    showOnPage(std::string(OPEN_ELSEWHERE));
    return Application::EXIT_OK;
  }
  // The game's rules for phones follow the device the browser describes.
  platform::Platform::get().device().osVersion = platform::readPageDevice().osVersion();
  Page& current = page();
  current.countsFrames = options->frames.has_value();
  current.app = std::make_unique<Application>(std::move(*options));
  if (line->traceToConsole) {
    current.app->traceTo([](const std::string& row) { emscripten_console_log(("trace " + row).c_str()); });
  }
  current.app->holdStartImage(START_IMAGE_PASSES);
  current.app->pacedByDisplay();
  // The frame callback is set up first, so the renderer's wish to present in step with the display
  // applies to it; its first call comes only after main has returned.
  emscripten_set_main_loop_arg(frame, nullptr, 0, false);
  if (std::optional<int> ended = current.app->start()) {
    emscripten_cancel_main_loop();
    if (!current.app->failure().empty()) showOnPage(current.app->failure());
    return *ended;
  }
  return Application::EXIT_OK;
}
