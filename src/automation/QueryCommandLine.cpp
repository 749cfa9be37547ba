#include "automation/QueryCommandLine.h"

#include <algorithm>
#include <array>

#include "protocol/FormCodec.h"

namespace automation {

namespace {

// Options a page has no use for or no means to honour: it has no data folder or assets folder of
// its own choosing, no file to write a screenshot, contact sheet or present log to, no window but
// the page itself, no terminal for the help, and talks to its own origin.
constexpr std::array<std::string_view, 9> DESKTOP_ONLY{"headless",    "data-dir",    "assets",
                                                       "screenshot",  "contact-sheet", "ranking-url",
                                                       "present-log", "window-size", "help"};
constexpr std::array<std::string_view, 2> FLAGS{"autoplay", "fixed-step"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::optional<QueryCommandLine> QueryCommandLine::parse(std::string_view query, std::string& error) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  const auto fields = platform::FormCodec::decode(query);
  if (!fields) {
    error = "the page address has a broken %-escape";
    return std::nullopt;
  }
  QueryCommandLine line;
  for (const auto& [name, value] : *fields) {
    if (among(DESKTOP_ONLY, name)) {
      error = "option --" + name + " is not available in the browser";
      return std::nullopt;
    }
    if (name == "trace") {
      if (value != "console") {
        error = "in the browser --trace writes to the console only (trace=console)";
        return std::nullopt;
      }
      line.traceToConsole = true;
      continue;
    }
    line.arguments.push_back("--" + name);
    if (among(FLAGS, name)) {
      if (!value.empty()) {
        error = "option --" + name + " takes no value";
        return std::nullopt;
      }
      continue;
    }
    // Everything else takes its value as on the desktop, where the desktop's parser judges it; an
    // unknown name reaches that parser too and gets its message.
    line.arguments.push_back(value);
  }
  return line;
}

}  // namespace automation
