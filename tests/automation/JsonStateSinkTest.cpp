/*
 * Runs small fill callbacks against a sink bound to one JSON object and compares the dumped text
 * exactly. Exact comparison makes key order, number format and nesting part of what is checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "automation/Json.h"
#include "automation/JsonStateSink.h"

// The trace's JSON as the game's objects write it through their state sink.
namespace {

using automation::Json;
using automation::JsonStateSink;

// The sink writes into the local object, so the text is taken from that object once the callback
// has returned.
std::string written(const StateSink::Fill& fill) {
  Json line = Json::object();
  JsonStateSink sink(line);
  fill(sink);
  return line.dump();
}

TEST(JsonStateSink, ValuesOfEveryKindInTheOrderWritten) {
  const std::string text = written([](StateSink& sink) {
    sink.put("frame", std::uint64_t{12});
    // 2.5 is exact in binary, so widening the float adds no digits to the text.
    sink.put("x", 2.5f);
    sink.put("speed", -31.28);
    sink.put("count", 7u);
    sink.put("onGround", true);
    // A string literal converts to bool more readily than to std::string, so this checks that it
    // arrives as text and not as true.
    sink.put("label", "1 200");
    sink.put("screen", std::string("play_game"));
  });
  EXPECT_EQ(text, R"({"frame":12,"x":2.5,"speed":-31.28,"count":7,"onGround":true,"label":"1 200","screen":"play_game"})");
}

TEST(JsonStateSink, AKeyWrittenAgainKeepsItsPlace) {
  const std::string text = written([](StateSink& sink) {
    sink.put("a", 1);
    sink.put("b", 2);
    // The second write also changes the type, from number to string, yet "a" stays ahead of "b".
    sink.put("a", "again");
  });
  EXPECT_EQ(text, R"({"a":"again","b":2})");
}

TEST(JsonStateSink, NestedObjectsAndListsOfValuesAndObjects) {
  const std::string text = written([](StateSink& sink) {
    sink.putList("sounds", [](StateSink& list) {
      list.add(3u);
      list.add(11u);
    });
    // A callback that adds nothing still leaves its key with an empty list.
    sink.putList("popups", [](StateSink&) {});
    sink.putObject("stage", [](StateSink& stage) {
      stage.put("length", std::size_t{30});
      // Each nested callback gets its own sink, so the two cells may both use the key "x" without
      // one replacing the other.
      stage.putList("window", [](StateSink& window) {
        window.addObject([](StateSink& cell) { cell.put("x", -15); });
        window.addObject([](StateSink& cell) { cell.put("x", 85); });
      });
    });
    sink.putList("names", [](StateSink& list) { list.add("Popup"); });
  });
  EXPECT_EQ(text,
            R"({"sounds":[3,11],"popups":[],"stage":{"length":30,"window":[{"x":-15},{"x":85}]},"names":["Popup"]})");
}

}  // namespace
