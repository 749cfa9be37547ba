/*
 * Feeds literal script text and argument lists to the two parsers and checks what comes back. A
 * parse reports failure through a result that tests false and puts its message in the error string
 * passed to it. The success tests therefore assert on the result before reading through it, and
 * print the error if that fails. The failure tests walk a table and look for a fragment of the
 * message, so the rest of the wording may change freely. No state passes from one test to the
 * next.
 */
#include <gtest/gtest.h>

#include "automation/CommandLine.h"
#include "automation/InputScript.h"

using automation::CommandLine;
using automation::InputScript;
using automation::ScriptEvent;

TEST(InputScript, ParsesEveryEventKindInFileOrderPerFrame) {
  std::string error;
  auto script = InputScript::parse(
      "# a comment line\n"
      "3 key-down up\n"
      "3 key-up space   # trailing comment\n"
      "5 touch-begin 10.5 20\n"
      "5 touch-end 10.5 20\n"
      "6 tap @btnRun\n"
      "6 tap @btnChar#2\n"
      "7 text hello # world\n"
      "8 deactivate\n"
      "9 activate\n"
      "10 quit\n",
      "s", error);
  ASSERT_TRUE(script) << error;
  // Events are looked up by frame number, and within a frame they keep the order of the lines, so
  // index 0 is the key-down and index 1 the key-up.
  const auto& frame3 = script->eventsFor(3);
  ASSERT_EQ(frame3.size(), 2u);
  EXPECT_EQ(frame3[0].type, ScriptEvent::Type::KEY_DOWN);
  EXPECT_EQ(frame3[0].key, display::Key::UP);
  EXPECT_EQ(frame3[1].type, ScriptEvent::Type::KEY_UP);
  EXPECT_EQ(frame3[1].key, display::Key::SPACE);
  EXPECT_FLOAT_EQ(script->eventsFor(5)[0].x, 10.5f);
  const auto& taps = script->eventsFor(6);
  // A bare @NAME sets topmost. With a #N suffix topmost is false and N goes into index, so
  // "@btnChar#2" gives the name "btnChar" and index 2.
  EXPECT_TRUE(taps[0].topmost);
  EXPECT_EQ(taps[0].name, "btnRun");
  EXPECT_FALSE(taps[1].topmost);
  EXPECT_EQ(taps[1].index, 2u);
  EXPECT_EQ(taps[1].name, "btnChar");
  // A '#' inside a text event belongs to the text, whereas the one after "key-up space" above
  // starts a comment. Comments therefore cannot be stripped before the event kind is known.
  EXPECT_EQ(script->eventsFor(7)[0].text, "hello # world");
  EXPECT_EQ(script->eventsFor(10)[0].type, ScriptEvent::Type::QUIT);
  // A frame without events, here between 3 and 5, yields an empty list.
  EXPECT_TRUE(script->eventsFor(4).empty());
}

TEST(InputScript, MalformedLinesNameTheLineAndTheProblem) {
  // The first case has a valid line before the bad one, so "s:2:" proves that lines count from 1
  // and that the script's name leads the message. Frame 0 is refused because frames also start at
  // 1.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1 key-down up\nx key-down up\n", "s:2:"},
      {"0 quit\n", "s:1:"},
      {"4 key-down f1\n", "unknown key 'f1'"},
      {"4 touch-begin 1\n", "two coordinates"},
      {"4 tap btnRun\n", "@NAME"},
      {"4 tap @btn#x\n", "whole number"},
      {"4 jump\n", "unknown event 'jump'"},
      {"4 quit now\n", "takes no arguments"},
      {"4\n", "missing event"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case keeps an earlier message from satisfying a later check.
    std::string error;
    EXPECT_FALSE(InputScript::parse(c.text, "s", error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(CommandLine, ParsesTheContractOptions) {
  std::string error;
  // The list holds the options alone, without a program name in front.
  auto line = CommandLine::parse({"--headless", "--data-dir", "/tmp/d", "--seed", "7", "--fixed-step", "--frames",
                                  "90", "--screen", "play_game", "--hero", "3", "--screenshot", "a.png", "--at", "5",
                                  "--autoplay", "--ranking-url", "http://127.0.0.1:1"},
                                 error);
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->headless);
  EXPECT_EQ(*line->seed, 7u);
  EXPECT_EQ(*line->frames, 90u);
  EXPECT_EQ(*line->hero, 3u);
  EXPECT_EQ(line->screenshotAt, 5u);
  EXPECT_TRUE(line->autoplay);
}

TEST(CommandLine, ReadsThePresentationOptions) {
  std::string error;
  auto line = CommandLine::parse({"--window-size", "1920x1080", "--present-hz", "144", "--present-log", "p.jsonl",
                                  "--texture-budget", "64"},
                                 error);
  ASSERT_TRUE(line) << error;
  ASSERT_TRUE(line->windowSize);
  EXPECT_EQ(line->windowSize->first, 1920);
  EXPECT_EQ(line->windowSize->second, 1080);
  EXPECT_EQ(*line->presentHz, 144u);
  EXPECT_EQ(line->presentLog->string(), "p.jsonl");
  EXPECT_EQ(*line->textureBudgetMiB, 64u);
  // Both values sit on their upper limits: 16384 and 1000 pass here, while 16385 and 1001 are
  // refused in the table of the next test.
  auto edges = CommandLine::parse({"--window-size", "1x16384", "--present-hz", "1000"}, error);
  ASSERT_TRUE(edges) << error;
  EXPECT_EQ(edges->windowSize->second, 16384);
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
  // Several cases sit one step outside a range, such as hero 4 for 0 to 3. The --at case is well
  // formed in itself but is refused because no --screenshot comes with it.
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "needs a value"},
      {{"--frames", "ten"}, "whole number"},
      {{"--hero", "4"}, "0 to 3"},
      {{"--at", "3"}, "--screenshot"},
      {{"--window-size", "800"}, "WxH"},
      {{"--window-size", "0x480"}, "WxH"},
      {{"--window-size", "800x16385"}, "WxH"},
      {{"--window-size", "800x-4"}, "WxH"},
      {{"--window-size", "x480"}, "WxH"},
      {{"--window-size", "800x480x2"}, "WxH"},
      {{"--present-hz", "0"}, "1 to 1000"},
      {{"--present-hz", "1001"}, "1 to 1000"},
      {{"--present-hz", "fast"}, "whole number"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(CommandLine::parse(c.args, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(InputScript, FingersControllerButtonsAndTheNewKeysParse) {
  std::string error;
  auto script = InputScript::parse(
      "1 touch-begin 740 430 1\n"
      "1 touch-end 740 430\n"
      "2 key-down escape\n"
      "2 key-up p\n"
      "3 pad-down a\n3 pad-up b\n3 pad-down start\n3 pad-down up\n3 pad-down down\n3 pad-down left\n3 pad-up right\n",
      "s", error);
  ASSERT_TRUE(script) << error;
  // The third number of a touch is the finger; leaving it out gives finger 0, as the touch-end
  // shows.
  EXPECT_EQ(script->eventsFor(1)[0].finger, 1);
  EXPECT_EQ(script->eventsFor(1)[1].finger, 0);  // the default finger
  EXPECT_EQ(script->eventsFor(2)[0].key, display::Key::ESCAPE);
  EXPECT_EQ(script->eventsFor(2)[1].key, display::Key::P);
  const auto& pads = script->eventsFor(3);
  const display::Key expected[] = {display::Key::PAD_A, display::Key::PAD_B, display::Key::PAD_START, display::Key::PAD_UP,
                                   display::Key::PAD_DOWN, display::Key::PAD_LEFT, display::Key::PAD_RIGHT};
  // The sizes must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(pads.size(), std::size(expected));
  for (std::size_t i = 0; i < pads.size(); ++i) {
    EXPECT_EQ(pads[i].key, expected[i]) << i;
    // The script's two pad-up lines, b and right, are at positions 1 and 6; the other five are
    // presses.
    EXPECT_EQ(pads[i].type, i == 1 || i == 6 ? ScriptEvent::Type::KEY_UP : ScriptEvent::Type::KEY_DOWN) << i;
  }
}

TEST(InputScript, UnknownControllerButtonsAndFingersThatAreNoNumberNameTheirLine) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1 quit\n2 pad-down x\n", "s:2: unknown controller button 'x'"},
      {"3 pad-up\n", "s:1: pad-up takes one button"},
      {"1 touch-begin 10 10 one\n", "s:1: 'one' is not a finger ID"},
      {"1 touch-end 10 10 -1\n", "s:1: '-1' is not a finger ID"},
      {"1 touch-end 10 10 2.5\n", "'2.5' is not a finger ID"},
      {"1 touch-begin 10 10 1 2\n", "optional finger ID"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::parse(c.text, "s", error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
  }
}
