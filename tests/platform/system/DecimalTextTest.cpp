#include "platform/system/DecimalText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

struct Case {
  std::string text;
  std::optional<double> expected;  // nothing: refused
};

// What the art's lengths and the input scripts' positions may look like, and what must be refused.
const Case CASES[] = {
    {"0", 0.0},       {"12", 12.0},      {"-3.5", -3.5},   {".5", 0.5},       {"5.", 5.0},
    {"1e3", 1000.0},  {"2.5E-1", 0.25},  {"-0", -0.0},     {"800.000", 800.0},
    {"", std::nullopt},    {"-", std::nullopt},   {"+1", std::nullopt},  {" 1", std::nullopt},
    {"1 ", std::nullopt},  {"1px", std::nullopt}, {"0x10", std::nullopt}, {"1,5", std::nullopt},
    {"1e", std::nullopt},  {"--1", std::nullopt}, {"1e999", std::nullopt}, {"abc", std::nullopt},
    {".", std::nullopt},
};

TEST(DecimalText, ReadsWholeDecimalsAndRefusesAnythingElse) {
  for (const auto& c : CASES) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const auto asDouble = platform::parseDecimalDouble(c.text);
    const auto asFloat = platform::parseDecimalFloat(c.text);
    ASSERT_EQ(asDouble.has_value(), c.expected.has_value());
    ASSERT_EQ(asFloat.has_value(), c.expected.has_value());
    if (!c.expected) continue;
    EXPECT_EQ(*asDouble, *c.expected);
    EXPECT_EQ(std::signbit(*asDouble), std::signbit(*c.expected));
    EXPECT_EQ(*asFloat, static_cast<float>(*c.expected));
  }
}

TEST(DecimalText, SpecialValuesAreNamedNotComputed) {
  EXPECT_TRUE(std::isinf(*platform::parseDecimalDouble("inf")));
  EXPECT_LT(*platform::parseDecimalDouble("-Infinity"), 0.0);
  EXPECT_TRUE(std::isnan(*platform::parseDecimalFloat("nan")));
  EXPECT_FALSE(platform::parseDecimalDouble("infx"));
}

// A float out of the float range is refused even though a double would hold it.
TEST(DecimalText, FloatRangeIsTheFloats) {
  EXPECT_TRUE(platform::parseDecimalDouble("1e300"));
  EXPECT_FALSE(platform::parseDecimalFloat("1e300"));
}

// The game never sets a locale, but a library may; a decimal comma locale must not change the reading.
TEST(DecimalText, ProcessLocaleDoesNotChangeTheReading) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  const auto value = platform::parseDecimalDouble("2.5");
  std::setlocale(LC_NUMERIC, before.c_str());
  if (!switched) GTEST_SKIP() << "no de_DE locale on this machine";
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, 2.5);
}

}  // namespace
