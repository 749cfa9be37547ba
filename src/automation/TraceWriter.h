#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

class GameMain;

namespace automation {

// The frame trace (--trace): one JSON object per frame, written after the frame's handlers, from the
// game's shared state and whatever the current screen reports.
class TraceWriter {
 public:
  // Takes one trace row (JSON, no line end) where there is no file to write (a page's console).
  using LineSink = std::function<void(const std::string& row)>;

  // False when the file cannot be written; error then says so.
  bool open(const std::filesystem::path& file, std::string& error);
  void openLines(LineSink sink) { lines = std::move(sink); }
  bool isOpen() const { return out.is_open() || lines; }

  // The line of one frame; sounds are the effects started during it, focus the name of the control
  // a controller's focus is shown on (empty when none is).
  void write(std::uint64_t frame, const GameMain* root, const std::vector<unsigned>& sounds, const std::string& focus);

 private:
  std::ofstream out;
  LineSink lines;
};

}  // namespace automation
