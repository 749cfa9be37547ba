/*
 * Reads a text script of input events and files them by frame number. load hands the whole file's
 * text to parse, which takes each line through the same steps: cut the comment, trim, read frame
 * and event name, check the arguments, append the event to its frame's list. The first bad line
 * ends parsing with its number in the error. Frames may come in any order in the file, since
 * eventsFor looks them up by number.
 */
#include "automation/InputScript.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace automation {

namespace {
// Script fingers stay clear of the pointers the game keeps for the mouse and for taps.
constexpr std::uint64_t MAX_FINGER = 1000000;

// Names match exactly, in lower case. The error in parse lists them by hand, so a new key has to
// be added there too.
std::optional<display::Key> keyNamed(const std::string& name) {
  if (name == "up") return display::Key::UP;
  if (name == "space") return display::Key::SPACE;
  if (name == "down") return display::Key::DOWN;
  if (name == "control") return display::Key::CONTROL;
  if (name == "back") return display::Key::BACK;
  if (name == "search") return display::Key::SEARCH;
  if (name == "escape") return display::Key::ESCAPE;
  if (name == "p") return display::Key::P;
  return std::nullopt;
}

// "up" and "down" exist here as well but give the PAD_ keys, so "pad-down up" and "key-down up"
// deliver different keys.
std::optional<display::Key> padButtonNamed(const std::string& name) {
  if (name == "a") return display::Key::PAD_A;
  if (name == "b") return display::Key::PAD_B;
  if (name == "start") return display::Key::PAD_START;
  if (name == "up") return display::Key::PAD_UP;
  if (name == "down") return display::Key::PAD_DOWN;
  if (name == "left") return display::Key::PAD_LEFT;
  if (name == "right") return display::Key::PAD_RIGHT;
  return std::nullopt;
}

bool parseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Digits only: "-1", "+1", "2.5" and a number too big for 64 bits are all refused.
bool parseWhole(const std::string& text, std::uint64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// '\r' counts as blank because the file is read in binary mode, so a script with CRLF line ends
// parses the same.
std::string trim(const std::string& s) {
  auto begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  auto end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}
}  // namespace

std::optional<InputScript> InputScript::load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read input script " + file.string();
    return std::nullopt;
  }
  std::stringstream content;
  content << in.rdbuf();
  return parse(content.str(), file.string(), error);
}

std::optional<InputScript> InputScript::parse(const std::string& text, const std::string& sourceName,
                                              std::string& error) {
  InputScript script;
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  // Returns nullopt so that a caller can set the error and leave parse in one statement. It
  // captures lineNo by reference and so names the current line.
  auto fail = [&](const std::string& why) {
    error = sourceName + ":" + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(lines, raw)) {
    ++lineNo;
    std::string line = raw;
    bool isText = false;
    {
      // A '#' starts a comment, except inside the STRING of a text event, which runs to the line's end.
      std::istringstream probe(line);
      // The second word has to be known before any comment is cut: "5 text a # b" keeps "# b" as
      // part of its text.
      std::string f, e;
      probe >> f >> e;
      isText = e == "text";
    }
    if (!isText) {
      auto hash = line.find('#');
      // "@NAME#K" keeps its '#': a comment starts only at a '#' that begins a word.
      while (hash != std::string::npos && hash > 0 && line[hash - 1] != ' ' && line[hash - 1] != '\t') {
        // In "3 tap @coin#2 # second" the first '#' follows a letter and is passed over; the next
        // follows a space, so the line is cut to "3 tap @coin#2 ".
        hash = line.find('#', hash + 1);
      }
      if (hash != std::string::npos) line = line.substr(0, hash);
    }
    line = trim(line);
    // The '#' test is still needed here: a comment such as "# text below" has "text" as its second
    // word, so it skipped the cutting above.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string frameText, eventName;
    words >> frameText >> eventName;
    std::uint64_t frame = 0;
    if (!parseWhole(frameText, frame) || frame == 0) return fail("'" + frameText + "' is not a frame number (from 1)");
    if (eventName.empty()) return fail("missing event after the frame number");
    ScriptEvent event;
    event.line = lineNo;
    std::vector<std::string> args;
    std::string word;
    if (eventName == "text") {
      // The frame is known to be all digits by now, so the first "text" in the line is the event
      // name itself.
      auto at = line.find("text");
      std::string rest = at == std::string::npos ? "" : line.substr(at + 4);
      // Only one separator is dropped; further leading blanks belong to the text, while trailing
      // ones went with trim. A bare "5 text" gives an event with empty text.
      if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest = rest.substr(1);
      event.type = ScriptEvent::Type::TEXT;
      event.text = rest;
      script.byFrame[frame].push_back(event);
      continue;
    }
    while (words >> word) args.push_back(word);
    if (eventName == "key-down" || eventName == "key-up") {
      if (args.size() != 1) return fail(eventName + " takes one key");
      auto key = keyNamed(args[0]);
      if (!key) return fail("unknown key '" + args[0] + "' (up, space, down, control, back, search, escape, p)");
      event.type = eventName == "key-down" ? ScriptEvent::Type::KEY_DOWN : ScriptEvent::Type::KEY_UP;
      event.key = *key;
    } else if (eventName == "pad-down" || eventName == "pad-up") {
      if (args.size() != 1) return fail(eventName + " takes one button");
      auto button = padButtonNamed(args[0]);
      if (!button) return fail("unknown controller button '" + args[0] + "' (a, b, start, up, down, left, right)");
      event.type = eventName == "pad-down" ? ScriptEvent::Type::KEY_DOWN : ScriptEvent::Type::KEY_UP;
      event.key = *button;
    } else if (eventName == "touch-begin" || eventName == "touch-end") {
      // The count is tested first, so args[0] and args[1] are read only when they exist.
      if ((args.size() != 2 && args.size() != 3) || !parseFloat(args[0], event.x) || !parseFloat(args[1], event.y)) {
        return fail(eventName + " takes two coordinates X Y and an optional finger ID");
      }
      if (args.size() == 3) {
        std::uint64_t finger = 0;
        // The limit is checked before the cast to PointerId. With no third argument the finger
        // stays 0.
        if (!parseWhole(args[2], finger) || finger > MAX_FINGER) {
          return fail("'" + args[2] + "' is not a finger ID (a whole number from 0 to " + std::to_string(MAX_FINGER) + ")");
        }
        event.finger = static_cast<display::PointerId>(finger);
      }
      event.type = eventName == "touch-begin" ? ScriptEvent::Type::TOUCH_BEGIN : ScriptEvent::Type::TOUCH_END;
    } else if (eventName == "tap") {
      // Refuses a lone "@", but "@#1" gets through and is caught by the empty-name check below.
      if (args.size() != 1 || args[0].size() < 2 || args[0][0] != '@') return fail("tap takes @NAME or @NAME#K");
      std::string target = args[0].substr(1);
      auto hash = target.find('#');
      if (hash != std::string::npos) {
        std::uint64_t k = 0;
        // "@coin#2" becomes name "coin", index 2 and topmost false. "@coin#" and "@coin#1#2" fail
        // because what follows the first '#' isn't a whole number.
        if (!parseWhole(target.substr(hash + 1), k)) return fail("'" + args[0] + "': K of @NAME#K must be a whole number");
        event.index = static_cast<std::size_t>(k);
        event.topmost = false;
        target = target.substr(0, hash);
      }
      if (target.empty()) return fail("tap needs a name after '@'");
      event.type = ScriptEvent::Type::TAP;
      event.name = target;
    } else if (eventName == "deactivate" || eventName == "activate" || eventName == "quit") {
      if (!args.empty()) return fail(eventName + " takes no arguments");
      event.type = eventName == "deactivate" ? ScriptEvent::Type::DEACTIVATE
                   : eventName == "activate" ? ScriptEvent::Type::ACTIVATE
                                             : ScriptEvent::Type::QUIT;
    } else {
      return fail("unknown event '" + eventName + "'");
    }
    // Appending keeps events of one frame in file order.
    script.byFrame[frame].push_back(event);
  }
  return script;
}

// Returns a reference, either to the shared empty list or into this script, which must then
// outlive it. find adds no entry for a frame without events.
const std::vector<ScriptEvent>& InputScript::eventsFor(std::uint64_t frame) const {
  static const std::vector<ScriptEvent> none;
  auto found = byFrame.find(frame);
  return found == byFrame.end() ? none : found->second;
}

}  // namespace automation
