#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace automation {

// What one presented frame showed, as the renderer used it.
struct PresentedFrame {
  std::uint64_t frame = 0;  // the latest rule frame (0 while the start image shows)
  double t = 0;             // ms since the process started (the presentation clock with --fixed-step)
  std::string screen;       // "loading" while the start image shows, else the trace's screen id
  double alpha = 0;         // how far the frame stands between the two latest rule steps
  // During a run: the drawn x of the on-stage cells, left to right, and the hero's drawn position.
  std::optional<std::vector<float>> cells;
  std::optional<std::pair<float, float>> hero;
};

// --present-log: one JSON object per presented frame.
class PresentLog {
 public:
  // An empty string when the file can be written, else the reason.
  std::string open(const std::filesystem::path& file);
  bool isOpen() const { return out.is_open(); }
  void write(const PresentedFrame& frame);
  static std::string line(const PresentedFrame& frame);

 private:
  std::ofstream out;
};

}  // namespace automation
