#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

// The command line of the page, taken from its query string
// (index.html?seed=7&autoplay&screen=play_game&input=play.txt&trace=console&frames=600): the desktop's
// options by name where a page can honour them, turned into the arguments CommandLine::parse reads.
// File options name files relative to the page; the page fetches them before the game starts.
struct QueryCommandLine {
  std::vector<std::string> arguments;
  bool traceToConsole = false;  // trace=console: every trace row to the console

  // Nothing when the query asks for something a page cannot do; the one-line reason is in error.
  static std::optional<QueryCommandLine> parse(std::string_view query, std::string& error);
};

}  // namespace automation
