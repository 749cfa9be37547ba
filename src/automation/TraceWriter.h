#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class GameMain;

namespace automation {

// The frame trace (--trace): one JSON object per frame, written after the frame's handlers, from the
// game's shared state and whatever the current screen reports.
class TraceWriter {
 public:
  // False when the file cannot be written; error then says so.
  bool open(const std::filesystem::path& file, std::string& error);
  bool isOpen() const { return out.is_open(); }

  // The line of one frame; sounds are the effects started during it, focus the name of the control
  // a controller's focus is shown on (empty when none is).
  void write(std::uint64_t frame, const GameMain* root, const std::vector<unsigned>& sounds, const std::string& focus);

 private:
  std::ofstream out;
};

}  // namespace automation
