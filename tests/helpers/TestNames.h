#pragma once
// Names for the cases of parameterised suites, so ctest and --gtest_filter show what a case is about
// instead of a number, and a failure names its case.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace test_names {

// "A just left of B, edges touching" -> "AJustLeftOfBEdgesTouching": a description as a test name
// (letters, digits and underscores only, as GoogleTest requires).
inline std::string fromText(std::string_view text) {
  std::string name;
  bool wordStart = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0) {
      name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
      wordStart = false;
    } else if (c != '\'') {  // "the piece's bottom" -> "ThePiecesBottom"
      wordStart = true;
    }
  }
  return name.empty() ? "Unnamed" : name;
}

// A generator for suites whose parameter has a `what` description.
struct ByWhat {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return fromText(info.param.what);
  }
};

}  // namespace test_names
