#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "helpers/GameProcess.h"

using testing_support::readFile;
using testing_support::runGame;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

std::vector<nlohmann::json> jsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> rows;
  std::istringstream lines(readFile(file));
  std::string line;
  while (std::getline(lines, line)) rows.push_back(nlohmann::json::parse(line));
  return rows;
}

// A seeded run started from the run screen (the start notice continued at frame 2).
std::vector<std::string> runArgs(const TempDir& dir, const std::string& tag, unsigned frames) {
  writeFile(dir / "continue.txt", "2 tap @btnContinue\n");
  return {"--headless", "--fixed-step", "--seed", "11", "--screen", "play_game", "--frames", std::to_string(frames),
          "--data-dir", (dir / ("data-" + tag)).string(), "--input", (dir / "continue.txt").string()};
}

TEST(Presentation, CellsAdvanceByTheSameStepEveryPresentedFrame) {
  for (unsigned hz : {120u, 144u}) {
    SCOPED_TRACE(hz);
    TempDir dir;
    auto args = runArgs(dir, "smooth", 70);
    args.insert(args.end(), {"--present-hz", std::to_string(hz), "--present-log", (dir / "present.jsonl").string()});
    auto run = runGame(args);
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    auto rows = jsonLines(dir / "present.jsonl");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()["screen"], "loading") << "the start image is the first presented frame";

    // Frames of the running stage, after the run's first scroll step has passed.
    std::vector<std::vector<float>> frames;
    for (const auto& row : rows) {
      if (row["screen"] != "play_game" || !row.contains("cells") || row["cells"].empty()) continue;
      if (row["frame"].get<unsigned>() < 8) continue;
      frames.push_back(row["cells"].get<std::vector<float>>());
    }
    ASSERT_GT(frames.size(), static_cast<std::size_t>(hz)) << "about two seconds of running frames";
    std::optional<float> step;
    for (std::size_t i = 1; i < frames.size(); ++i) {
      const auto& before = frames[i - 1];
      const auto& after = frames[i];
      // The leftmost cell may have left the window: then the next one is where it went.
      float advance = before[0] - after[0];
      if (step && std::abs(advance - *step) > 0.5f && before.size() > 1) advance = before[1] - after[0];
      if (!step) step = advance;
      EXPECT_GT(advance, 0.0f) << "presented frame " << i << " did not move";
      EXPECT_NEAR(advance, *step, 0.5f) << "presented frame " << i;
    }
    // 15 units a step at 30 steps a second, seen hz times a second.
    EXPECT_NEAR(*step, 15.0f * 30 / static_cast<float>(hz), 0.5f);
  }
}

TEST(Presentation, TheTraceIsTheSameWhateverThePresentationRate) {
  TempDir dir;
  std::string reference;
  for (unsigned hz : {30u, 60u, 120u, 144u}) {
    SCOPED_TRACE(hz);
    const std::string tag = std::to_string(hz);
    auto args = runArgs(dir, tag, 300);
    args.insert(args.end(), {"--autoplay", "--present-hz", tag, "--trace", (dir / ("trace-" + tag)).string(),
                             "--present-log", (dir / ("present-" + tag)).string()});
    auto run = runGame(args);
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    const std::string trace = readFile(dir / ("trace-" + tag));
    ASSERT_FALSE(trace.empty());
    if (reference.empty()) reference = trace;
    EXPECT_TRUE(trace == reference) << "the trace at " << hz << " Hz differs from the one at 30 Hz";
    // Every presented frame is logged: hz a second over the 300 rule frames, and the start image.
    const auto rows = jsonLines(dir / ("present-" + tag));
    EXPECT_NEAR(static_cast<double>(rows.size()), 1 + 299.0 * hz / 30 + 1, 1.0);
  }
}

TEST(Presentation, WindowSizeSetsTheScreenshotAndTouchesMapThroughTheCanvas) {
  struct Case {
    const char* size;
    int width, height;
  } cases[] = {{"1920x1080", 1920, 1080}, {"2560x1080", 2560, 1080}, {"640x640", 640, 640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    TempDir dir;
    // The settings button's centre, in design units: the canvas's transform takes it to the window.
    writeFile(dir / "config.txt", "3 touch-begin 760 40\n3 touch-end 760 40\n");
    auto run = runGame({"--headless", "--fixed-step", "--frames", "6", "--data-dir", dir.path().string(),
                        "--window-size", c.size, "--input", (dir / "config.txt").string(), "--trace",
                        (dir / "trace.jsonl").string(), "--screenshot", (dir / "hub.png").string(), "--at", "5"});
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    int width = 0, height = 0;
    ASSERT_TRUE(testing_support::pngSize(dir / "hub.png", width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    auto trace = jsonLines(dir / "trace.jsonl");
    ASSERT_EQ(trace.size(), 6u);
    EXPECT_EQ(trace[4]["popups"], nlohmann::json::array({"PopupConfig"}));
  }
}

TEST(Presentation, ATinyWindowStillRunsTheGame) {
  TempDir dir;
  auto run = runGame({"--headless", "--fixed-step", "--frames", "5", "--data-dir", dir.path().string(),
                      "--window-size", "1x1", "--screenshot", (dir / "dot.png").string(), "--at", "4"});
  ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
  int width = 0, height = 0;
  ASSERT_TRUE(testing_support::pngSize(dir / "dot.png", width, height));
  EXPECT_EQ(width, 1);
}

}  // namespace

namespace {

TEST(Presentation, AStillHubIsNotDrawnAgainInARealTimeRun) {
  TempDir dir;
  auto run = runGame({"--headless", "--frames", "45", "--data-dir", dir.path().string(), "--present-log",
                      (dir / "present.jsonl").string(), "--trace", (dir / "trace.jsonl").string()});
  ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
  EXPECT_EQ(jsonLines(dir / "trace.jsonl").size(), 45u) << "the rules ran every step";
  auto rows = jsonLines(dir / "present.jsonl");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0]["screen"], "loading");
  EXPECT_EQ(rows[1]["screen"], "select_character");
  // The first hub frame, the last one (a run's end is always shown) and the few changes between
  // (a leaderboard answer, say): far fewer than the 45 steps a redraw at every step would give.
  EXPECT_LT(rows.size(), 15u) << readFile(dir / "present.jsonl");
}

}  // namespace
