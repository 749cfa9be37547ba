/*
 * Turns the program's arguments into a CommandLine, or into nothing plus a one-line reason. The
 * loop in parse walks the arguments once from left to right, and its value and number helpers step
 * the shared index past an option's value, so the next round starts at the next option. The first
 * bad option ends the walk, even when help was asked for earlier. What depends on two options
 * together is checked after the loop, so their order doesn't matter.
 */
#include "automation/CommandLine.h"

#include <charconv>

namespace automation {

namespace {
// from_chars takes no leading space or sign and reports overflow, and the end check refuses
// leftovers. "12x" returns false but leaves 12 in out, so callers must go by the result.
bool parseNumber(const std::string& text, std::uint64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}
// WxH with both sides in 1..limit.
bool parseSize(const std::string& text, int limit, std::pair<int, int>& out) {
  // Splits at the first 'x': "800x480" gives 800 and 480, while "800x480x2" leaves "480x2" for the
  // height, which parseNumber refuses.
  const std::size_t cross = text.find('x');
  if (cross == std::string::npos) return false;
  std::uint64_t width = 0, height = 0;
  if (!parseNumber(text.substr(0, cross), width) || !parseNumber(text.substr(cross + 1), height)) return false;
  // The limits are compared in 64 bits, before the casts to int, so a huge side can't wrap round
  // into the range.
  const auto max = static_cast<std::uint64_t>(limit);
  if (width < 1 || height < 1 || width > max || height > max) return false;
  out = {static_cast<int>(width), static_cast<int>(height)};
  return true;
}
}  // namespace

std::string CommandLine::usage() {
  return "usage: quib-tavlin [--headless] [--data-dir DIR] [--assets DIR] [--seed N] [--fixed-step] [--frames N]\n"
         "                   [--screen ID] [--hero N] [--input FILE] [--trace FILE] [--screenshot FILE --at N]\n"
         "                   [--autoplay] [--ranking-url URL] [--contact-sheet FILE]\n"
         "                   [--window-size WxH] [--present-hz N] [--present-log FILE] [--texture-budget MIB]";
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  bool atGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Takes the next argument whatever it looks like: "--trace --headless" makes "--headless" the
    // trace file. The option reference stays bound to the option's own element after ++i, so later
    // messages still name it.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + option + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto number = [&](std::uint64_t& out) {
      std::string text;
      if (!value(text)) return false;
      if (!parseNumber(text, out)) {
        error = "option " + option + " needs a whole number, not '" + text + "'";
        return false;
      }
      return true;
    };
    std::string text;
    std::uint64_t n = 0;
    // Branches only assign, so a repeated option keeps its last value.
    if (option == "--headless") {
      line.headless = true;
    } else if (option == "--fixed-step") {
      line.fixedStep = true;
    } else if (option == "--autoplay") {
      line.autoplay = true;
    } else if (option == "--help" || option == "-h") {
      line.showHelp = true;
    } else if (option == "--data-dir") {
      if (!value(text)) return std::nullopt;
      line.dataDir = text;
    } else if (option == "--assets") {
      if (!value(text)) return std::nullopt;
      line.assetsDir = text;
    } else if (option == "--seed") {
      if (!number(n)) return std::nullopt;
      line.seed = n;
    } else if (option == "--frames") {
      if (!number(n)) return std::nullopt;
      line.frames = n;
    } else if (option == "--screen") {
      if (!value(text)) return std::nullopt;
      line.screen = text;
    } else if (option == "--hero") {
      if (!number(n)) return std::nullopt;
      // Checked before narrowing to unsigned, where 4294967296 would turn into hero 0.
      if (n > 3) {
        error = "option --hero takes a hero from 0 to 3, not " + std::to_string(n);
        return std::nullopt;
      }
      line.hero = static_cast<unsigned>(n);
    } else if (option == "--input") {
      if (!value(text)) return std::nullopt;
      line.inputScript = text;
    } else if (option == "--trace") {
      if (!value(text)) return std::nullopt;
      line.trace = text;
    } else if (option == "--screenshot") {
      if (!value(text)) return std::nullopt;
      line.screenshot = text;
    } else if (option == "--at") {
      if (!number(n)) return std::nullopt;
      if (n == 0) {
        error = "option --at counts frames from 1";
        return std::nullopt;
      }
      line.screenshotAt = n;
      // screenshotAt defaults to 1, so its value alone can't tell whether --at was given.
      atGiven = true;
    } else if (option == "--ranking-url") {
      if (!value(text)) return std::nullopt;
      line.rankingUrl = text;
    } else if (option == "--contact-sheet") {
      if (!value(text)) return std::nullopt;
      line.contactSheet = text;
    } else if (option == "--window-size") {
      if (!value(text)) return std::nullopt;
      std::pair<int, int> size;
      if (!parseSize(text, MAX_WINDOW_SIDE, size)) {
        error = "option --window-size needs WxH with both sides from 1 to " + std::to_string(MAX_WINDOW_SIDE) +
                ", not '" + text + "'";
        return std::nullopt;
      }
      line.windowSize = size;
    } else if (option == "--present-hz") {
      if (!number(n)) return std::nullopt;
      if (n < 1 || n > MAX_PRESENT_HZ) {
        error = "option --present-hz takes 1 to " + std::to_string(MAX_PRESENT_HZ) + " frames a second, not " +
                std::to_string(n);
        return std::nullopt;
      }
      line.presentHz = static_cast<unsigned>(n);
    } else if (option == "--present-log") {
      if (!value(text)) return std::nullopt;
      line.presentLog = text;
    } else if (option == "--texture-budget") {
      if (!number(n)) return std::nullopt;
      // 1 << 20 is the 1048576 that the message spells out; change both together.
      if (n < 1 || n > (std::uint64_t{1} << 20)) {
        error = "option --texture-budget takes 1 to 1048576 MiB, not " + std::to_string(n);
        return std::nullopt;
      }
      line.textureBudgetMiB = n;
    } else {
      error = "unknown option '" + option + "'";
      return std::nullopt;
    }
  }
  // --screenshot without --at is fine and keeps frame 1; only the reverse is refused.
  if (atGiven && !line.screenshot) {
    error = "option --at goes with --screenshot FILE";
    return std::nullopt;
  }
  return line;
}

}  // namespace automation
