/*
 * Checks that host::testing::JsonLine renders an ordered_json value to exactly the text the
 * nlohmann library dumps, on one line with ill-formed UTF-8 replaced. One test walks fixed strings
 * covering escapes, multibyte characters and each kind of bad byte sequence, placed as key, value
 * and array element, plus extreme numbers and nested empty containers. The other compares 5000
 * byte strings drawn from a seeded generator, so any mismatch reproduces.
 */
#include "host/testing/json_line.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

std::string Dumped(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(JsonLineTest, WritesWhatTheLibraryWrites) {
  const std::vector<std::string> texts = {
      "", "plain", "quote \" back \\ slash", std::string("nul \0 inside", 12),
      "\b\f\n\r\t\x01\x1f\x7f", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
      // Each kind of ill-formed sequence, alone, at an end and before ASCII.
      "\x80", "\xc3", "a\xc3", "\xc3z", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80",
      "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xff\xfe", "\xe2\x82", "\xe2\x82z\xe2\x82\xac",
      "\xf0\x9f\x98", "ok\xc3\xa9\x80\xc3\xa9ok",
  };
  for (const std::string& text : texts) {
    // The same text serves as key, as value and as array element, so key escaping and string
    // escaping are both compared; the streamed dump shows the expected line on failure.
    const Json entry = {{"kind", "log"}, {text, text}, {"list", {text, 1, -2.5, nullptr}}};
    EXPECT_EQ(host::testing::JsonLine(entry), Dumped(entry)) << Dumped(entry);
  }
  // The extremes of both 64-bit integer types, and doubles that need round-trip digits, check
  // number formatting; the empty and deeply nested containers check separators.
  const Json scalars = {{"big", 18446744073709551615ull}, {"neg", -9223372036854775807ll - 1},
                        {"float", 0.1}, {"exp", 1e300}, {"yes", true}, {"no", false},
                        {"empty_object", Json::object()}, {"empty_array", Json::array()},
                        {"nested", {{"a", {{"b", Json::array({Json::object()})}}}}}};
  EXPECT_EQ(host::testing::JsonLine(scalars), Dumped(scalars));
  // A bare string at the top level is accepted, not only objects.
  EXPECT_EQ(host::testing::JsonLine(Json("top")), "\"top\"");
}

TEST(JsonLineTest, RandomBytesReadAsTheLibraryReadsThem) {
  // Fixed seed: every run draws the same strings, so a failure repeats.
  std::mt19937 random(20261217);
  // Bytes drawn mostly from the ranges UTF-8 decoding turns on.
  const std::vector<unsigned char> bytes = {'a', '"', '\\', 0x01, 0x7f, 0x80, 0x8f, 0x90, 0x9f,
                                            0xa0, 0xbf, 0xc0, 0xc2, 0xdf, 0xe0, 0xe1, 0xed,
                                            0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xff};
  std::uniform_int_distribution<size_t> pick(0, bytes.size() - 1);
  // Zero is in range, so the empty string is drawn too.
  std::uniform_int_distribution<int> length(0, 40);
  // Mostly plain letters, so that the others fall anywhere in a word of eight.
  std::bernoulli_distribution plain(0.8);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i)
      text.push_back(plain(random) ? 'x' : static_cast<char>(bytes[pick(random)]));
    const Json entry = {{"text", text}};
    // ASSERT stops at the first mismatching string instead of reporting thousands.
    ASSERT_EQ(host::testing::JsonLine(entry), Dumped(entry)) << Dumped(entry);
  }
}

}  // namespace
