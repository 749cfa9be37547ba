/*
 * Runs the real program as a child process through runGame and judges it from outside, by exit
 * status, error output and the picture it leaves. A good command line must end with status 0,
 * while a bad option or input script must end with status 2 and one line of explanation. Every
 * test works in its own TempDir, so scripts and results of one test cannot reach another.
 */
#include <gtest/gtest.h>

#include "helpers/GameProcess.h"

using testing_support::runGame;
using testing_support::TempDir;

TEST(HeadlessRun, RunsThirtyFramesAndWritesAnEightHundredByFourEightyScreenshot) {
  TempDir dir;
  auto run = runGame({"--headless", "--fixed-step", "--frames", "30", "--data-dir", dir.path().string(),
                      "--screenshot", (dir / "out.png").string(), "--at", "5"});
  // Asserted rather than expected, since the picture is worth measuring after a clean exit only.
  ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
  int width = 0, height = 0;
  ASSERT_TRUE(testing_support::pngSize(dir / "out.png", width, height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 480);
}

TEST(HeadlessRun, BadCommandLinesAndScriptsEndWithOneLineAndStatusTwo) {
  TempDir dir;
  // In bad.txt and pad.txt the first line is valid and the second is not, so the expected ":2:"
  // shows that the reported line is the faulty one.
  testing_support::writeFile(dir / "bad.txt", "1 key-down up\n2 wiggle\n");
  testing_support::writeFile(dir / "pad.txt", "1 pad-down a\n2 pad-down y\n");
  testing_support::writeFile(dir / "finger.txt", "1 touch-begin 10 10 thumb\n");
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"--headless", "--wobble"}, "unknown option '--wobble'"},
      {{"--headless", "--input", (dir / "missing.txt").string()}, "cannot read input script"},
      {{"--headless", "--input", (dir / "bad.txt").string()}, "bad.txt:2: unknown event 'wiggle'"},
      {{"--headless", "--window-size", "800by480"}, "--window-size needs WxH"},
      {{"--headless", "--present-hz", "5000"}, "--present-hz takes 1 to 1000"},
      {{"--headless", "--input", (dir / "pad.txt").string()}, "pad.txt:2: unknown controller button 'y'"},
      {{"--headless", "--input", (dir / "finger.txt").string()}, "finger.txt:1: 'thumb' is not a finger ID"},
  };
  for (const auto& c : cases) {
    auto run = runGame(c.args);
    EXPECT_EQ(run.exitStatus, 2) << c.expected;
    EXPECT_NE(run.errorOutput.find(c.expected), std::string::npos) << run.errorOutput;
    // One newline means one finished line: a second message, or usage text after the first, would
    // fail here.
    EXPECT_EQ(std::count(run.errorOutput.begin(), run.errorOutput.end(), '\n'), 1) << run.errorOutput;
  }
}

TEST(HeadlessRun, MissingAssetsEndTheProgramWithAMessage) {
  TempDir dir;
  auto run = runGame({"--headless", "--frames", "1", "--assets", (dir / "nowhere").string()});
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.errorOutput.find("assets"), std::string::npos) << run.errorOutput;
}
