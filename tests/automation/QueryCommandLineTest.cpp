/*
 * Turns a page's query string into an argument list and passes that list on to the desktop's
 * command-line parser. The first stage decodes escapes and refuses options the browser cannot
 * honour; the second judges names and values. The tests check each stage's errors apart, so it
 * stays clear which one refused.
 */
#include "automation/QueryCommandLine.h"

#include <gtest/gtest.h>

#include "automation/CommandLine.h"

namespace {

using automation::CommandLine;
using automation::QueryCommandLine;

TEST(QueryCommandLine, ThePagesQueryReadsAsTheDesktopsOptions) {
  std::string error;
  // The leading '?' is optional, as the later cases without it show. Escapes are decoded on the
  // way: "scripts%2Fplay%20one.txt" becomes "scripts/play one.txt".
  const auto query =
      QueryCommandLine::parse("?seed=7&autoplay&screen=play_game&input=scripts%2Fplay%20one.txt&trace=console&frames=600"
                              "&fixed-step",
                              error);
  ASSERT_TRUE(query) << error;
  // trace=console becomes this flag and is kept out of the arguments, which is why the desktop's
  // parser sees no trace option below.
  EXPECT_TRUE(query->traceToConsole);
  const auto line = CommandLine::parse(query->arguments, error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->seed, 7u);
  EXPECT_TRUE(line->autoplay);
  EXPECT_TRUE(line->fixedStep);
  EXPECT_EQ(line->screen, "play_game");
  EXPECT_EQ(line->inputScript, std::filesystem::path("scripts/play one.txt"));
  EXPECT_EQ(line->frames, 600u);
  EXPECT_FALSE(line->trace);  // the console takes the rows, no file is written
}

TEST(QueryCommandLine, WhatAPageCannotHonourIsRefusedInOneLine) {
  struct Case {
    const char* query;
    const char* error;
  };
  const Case cases[] = {
      {"data-dir=/tmp", "option --data-dir is not available in the browser"},
      {"seed=1&screenshot=a.png", "option --screenshot is not available in the browser"},
      {"ranking-url=https://elsewhere.example", "option --ranking-url is not available in the browser"},
      {"headless", "option --headless is not available in the browser"},
      {"present-log=frames.jsonl", "option --present-log is not available in the browser"},
      {"window-size=800x480", "option --window-size is not available in the browser"},
      {"help", "option --help is not available in the browser"},
      {"trace=out.jsonl", "in the browser --trace writes to the console only (trace=console)"},
      {"autoplay=yes", "option --autoplay takes no value"},
      {"seed=%zz", "the page address has a broken %-escape"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(QueryCommandLine::parse(c.query, error)) << c.query;
    // The whole message is compared here, not a fragment, so any change of wording must be made in
    // the table too.
    EXPECT_EQ(error, c.error) << c.query;
  }
}

// Values and unknown names reach the desktop's parser, which gives its own message.
TEST(QueryCommandLine, TheDesktopsParserJudgesValuesAndUnknownNames) {
  // A value that is no number, an empty value and an unknown name: all three must get through the
  // first stage untouched.
  for (const char* text : {"seed=abc", "frames=", "warp=9"}) {
    std::string error;
    const auto query = QueryCommandLine::parse(text, error);
    ASSERT_TRUE(query) << text;
    // A separate string makes sure that the message comes from the second parser.
    std::string desktopError;
    EXPECT_FALSE(CommandLine::parse(query->arguments, desktopError)) << text;
    EXPECT_FALSE(desktopError.empty()) << text;
  }
  std::string error;
  const auto empty = QueryCommandLine::parse("", error);
  // This checks that a result exists. An empty query is a success with no arguments, not a
  // failure.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->arguments.empty());
}

}  // namespace
