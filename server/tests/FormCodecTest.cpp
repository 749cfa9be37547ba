/*
 * Pins down both directions of FormCodec with tables of exact byte strings, then ties them
 * together with a round trip. decode returns an optional, which is empty for a broken percent
 * escape. Fields are an ordered list of pairs, so order, repeated names and empty names or values
 * must all survive.
 */
#include <gtest/gtest.h>

#include "protocol/FormCodec.h"

namespace {

using platform::FormCodec;
using platform::FormFields;

struct EncodeCase {
  const char* label;
  FormFields fields;
  std::string body;
};

TEST(FormCodecTest, EncodesLikeAnHtmlForm) {
  // Non-ASCII text is escaped byte by byte: C3 B6 becomes %C3%B6, with upper-case hex digits. The
  // string holding a NUL is built with its length, 4, since a plain literal would stop at the NUL.
  const EncodeCase cases[] = {
      {"nothing", {}, ""},
      {"pairs in order", {{"type", "requestRanking"}, {"userId", "a@b.io"}}, "type=requestRanking&userId=a%40b.io"},
      {"space becomes plus", {{"nick", "Big Run"}}, "nick=Big+Run"},
      {"plus itself escaped", {{"p", "1+1"}}, "p=1%2B1"},
      {"separators escaped", {{"a&b", "c=d"}}, "a%26b=c%3Dd"},
      {"comma escaped", {{"score", "30,20"}}, "score=30%2C20"},
      {"unreserved kept", {{"k", "AZaz09*-._"}}, "k=AZaz09*-._"},
      {"percent and tilde", {{"k", "100%~"}}, "k=100%25%7E"},
      {"UTF-8 bytes", {{"nick", "J\xC3\xB6rg \xE2\x82\xAC"}}, "nick=J%C3%B6rg+%E2%82%AC"},
      {"empty value", {{"userId", ""}}, "userId="},
      {"repeated name", {{"a", "1"}, {"a", "2"}}, "a=1&a=2"},
      {"control and NUL", {{"k", std::string("a\n\0b", 4)}}, "k=a%0A%00b"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(FormCodec::encode(testCase.fields), testCase.body) << testCase.label;
  }
}

struct DecodeCase {
  const char* label;
  std::string body;
  FormFields fields;
};

TEST(FormCodecTest, DecodesWellFormedBodies) {
  // Decoding takes more than encode writes: lower-case hex, %20 for a space, raw commas and raw
  // UTF-8, a name without an equals sign.
  const DecodeCase cases[] = {
      {"empty body", "", {}},
      {"pairs in order", "b=2&a=1", {{"b", "2"}, {"a", "1"}}},
      {"plus is a space", "nick=Big+Run", {{"nick", "Big Run"}}},
      {"%20 is a space too", "nick=Big%20Run", {{"nick", "Big Run"}}},
      {"%2B is a plus", "p=1%2B1", {{"p", "1+1"}}},
      {"lower-case hex", "k=%c3%b6", {{"k", "\xC3\xB6"}}},
      {"escaped separators", "a%26b=c%3Dd", {{"a&b", "c=d"}}},
      {"escaped and literal commas", "n=a%2Cb,c", {{"n", "a,b,c"}}},
      {"UTF-8 bytes", "nick=J%C3%B6rg", {{"nick", "J\xC3\xB6rg"}}},
      {"raw UTF-8 left as it is", "nick=J\xC3\xB6rg", {{"nick", "J\xC3\xB6rg"}}},
      {"empty value", "userId=&type=x", {{"userId", ""}, {"type", "x"}}},
      {"no equals sign", "flag&k=v", {{"flag", ""}, {"k", "v"}}},
      {"empty name", "=v", {{"", "v"}}},
      {"only the first equals splits", "k=a=b", {{"k", "a=b"}}},
      {"empty pieces skipped", "&&a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
      {"repeated names kept", "a=1&a=2", {{"a", "1"}, {"a", "2"}}},
      {"NUL byte", "k=a%00b", {{"k", std::string("a\0b", 3)}}},
  };
  for (const auto& testCase : cases) {
    const auto decoded = FormCodec::decode(testCase.body);
    ASSERT_TRUE(decoded) << testCase.label;
    EXPECT_EQ(*decoded, testCase.fields) << testCase.label;
  }
}

TEST(FormCodecTest, RefusesBrokenPercentEscapes) {
  // One bad escape refuses the whole body, even after a good pair as in a=1&b=%2. In k=%%41 the
  // first percent sign is followed by %4, which is not two hex digits, so the valid %41 behind it
  // does not help.
  for (const char* body : {"k=%", "k=%4", "k=abc%", "k=%G1", "k=%1G", "k=%%41", "%zz=v", "a=1&b=%2", "k=% 41"}) {
    EXPECT_FALSE(FormCodec::decode(body)) << body;
  }
}

TEST(FormCodecTest, EveryByteSurvivesTheRoundTrip) {
  std::string allBytes;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) allBytes += static_cast<char>(byte);
  const FormFields fields{{allBytes, allBytes}, {"", ""}, {"x y", "+&=%"}};
  const std::string body = FormCodec::encode(fields);
  // Besides the characters that stand for themselves, the body may hold only %, + for a space, and
  // the = and & between fields.
  EXPECT_EQ(body.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789*-._%+=&"),
            std::string::npos);
  const auto decoded = FormCodec::decode(body);
  ASSERT_TRUE(decoded);
  // The empty pair encodes as "=" and comes back as an empty name and value.
  EXPECT_EQ(*decoded, fields);
}

}  // namespace
