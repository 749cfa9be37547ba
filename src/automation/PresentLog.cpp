#include "automation/PresentLog.h"

#include <cmath>

#include "automation/Json.h"

namespace automation {

namespace {
// Drawn positions to a hundredth of a unit and times to a microsecond: enough to see every step, and
// the same text for the same values on every machine.
double rounded(double value, double unit) { return std::round(value / unit) * unit; }
}  // namespace

std::string PresentLog::open(const std::filesystem::path& file) {
  out.open(file, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot write present log " + file.string();
  return {};
}

std::string PresentLog::line(const PresentedFrame& frame) {
  Json row = Json::object();
  row["frame"] = frame.frame;
  row["t"] = rounded(frame.t, 0.001);
  row["screen"] = frame.screen;
  row["alpha"] = rounded(frame.alpha, 0.0001);
  if (frame.cells) {
    Json cells = Json::array();
    for (float x : *frame.cells) cells.push(rounded(x, 0.01));
    row["cells"] = std::move(cells);
  }
  if (frame.hero) {
    Json hero = Json::array();
    hero.push(rounded(frame.hero->first, 0.01));
    hero.push(rounded(frame.hero->second, 0.01));
    row["hero"] = std::move(hero);
  }
  return row.dump();
}

void PresentLog::write(const PresentedFrame& frame) {
  if (!out.is_open()) return;
  out << line(frame) << '\n';
  out.flush();
}

}  // namespace automation
