// Process entry: the command line, then the game.
#include <SDL.h>

#include <string>
#include <vector>

#include "Main/Application.h"
#include "automation/CommandLine.h"
#include "platform/Platform.h"
#include "platform/system/Log.h"
#include "platform/system/MemoryUse.h"

int main(int argc, char** argv) {
  platform::returnLargeBlocksToTheSystem();
  // The clock counts from here: present logs and the rules' first step measure from the process start.
  platform::Platform::get().clock();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = automation::CommandLine::parse(args, error);
  if (!options) {
    platform::debugLine("quib-tavlin: " + error + " (--help lists the options)");
    return Application::EXIT_BAD_INPUT;
  }
  if (options->showHelp) {
    platform::debugLine(automation::CommandLine::usage());
    return Application::EXIT_OK;
  }
  Application app(std::move(*options));
  return app.run();
}
