// The log texts the model composes only as far as a line holds them must be
// exactly the start of the value's full text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "advertisements/inmeeting_model/log_json_text.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "host/testing/material_fixture.h"

namespace {

using base::json::JsonValue;
using base::variant::Variant;

std::string Repeated(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

JsonValue Parsed(const std::string& text) {
  JsonValue value;
  EXPECT_EQ(value.ParseFromJson(text), 0) << text;
  return value;
}

std::vector<JsonValue> Values() {
  std::vector<JsonValue> values;
  for (const char* text :
       {"null", "12", "-3.5", "\"a\\nb\\\"c\\u0001\"", "{}", "[]", "[[]]",
        R"({"a":{},"b":[],"c":[1,{"d":"e"}],"f\n\"g":true})",
        R"({"code":0,"data":{"x":[1,2,[3,{"y":null}]],"z":"\u00e9"},"msg":"ok"})"}) {
    values.push_back(Parsed(text));
  }
  values.push_back(host::testing::MaterialData(host::testing::MaterialFixture()));
  return values;
}

TEST(LogJsonTextTest, StyledTextIsTheStartOfTheFullStyledText) {
  for (const JsonValue& value : Values()) {
    const std::string full = value.ToStyledString();
    for (size_t limit : {size_t{0}, size_t{1}, size_t{7}, size_t{40}, full.size() - 1,
                         full.size(), full.size() + 5, size_t{1024}}) {
      EXPECT_EQ(advertisements::StyledLogText(value, limit), full.substr(0, limit))
          << full << " limit " << limit;
    }
  }
}

TEST(LogJsonTextTest, VariantTextIsTheStartOfTheFullVariantText) {
  for (const JsonValue& value : Values()) {
    Variant variant = Variant::FromJson(value);
    variant.Set("\x01key\"", Variant(static_cast<unsigned long long>(7)));
    const std::string full = framework::VariantToString(variant);
    for (size_t limit : {size_t{0}, size_t{1}, size_t{9}, full.size() - 1, full.size(),
                         size_t{1024}}) {
      EXPECT_EQ(advertisements::VariantLogText(variant, limit), full.substr(0, limit))
          << full << " limit " << limit;
      EXPECT_EQ(advertisements::VariantLogText(&variant, limit), full.substr(0, limit));
    }
  }
  EXPECT_EQ(advertisements::VariantLogText(Variant()), "");
  EXPECT_EQ(advertisements::VariantLogText(static_cast<const Variant*>(nullptr)), "");
}

TEST(LogJsonTextTest, VariantTextOfEveryScalarKindIsTheFullVariantText) {
  Variant map = Variant::EmptyMap();
  map.Set("int32", Variant(-7));
  map.Set("int64", Variant(static_cast<long long>(INT64_MIN)));
  map.Set("uint64", Variant(static_cast<unsigned long long>(UINT64_MAX)));
  map.Set("double", Variant(2.5));
  map.Set("bool", Variant(false));
  map.Set("empty", Variant(""));
  map.Set("plain", Variant("a/b c\x7f~"));
  map.Set("escaped", Variant("q\"b\\s\tc\x01"));
  map.Set("utf-8", Variant("\xc3\xa9"));
  map.Set("invalid utf-8", Variant("x\xff\xfey"));
  // Sequences cut by an ASCII byte, a lone continuation byte, one cut at the
  // end, four-byte characters, and every escape of a control character.
  map.Set("cut utf-8", Variant("\xe4" "A\xe4\xb8\"\x80z\xf0\x9f\x98\x80\xe4\xb8\xad\xc3"));
  map.Set("controls", Variant("\b\f\r\n\x1f\x7f\x01/"));
  map.Set("pointer", Variant(static_cast<void*>(&map)));
  Variant list = Variant::EmptyArray();
  list.Append(Variant("e"));
  list.Append(Variant(static_cast<unsigned long long>(3)));
  map.Set("list", list);
  const std::string full = framework::VariantToString(map);
  for (size_t limit : {size_t{5}, full.size() - 1, full.size(), size_t{1024}}) {
    EXPECT_EQ(advertisements::VariantLogText(map, limit), full.substr(0, limit))
        << full << " limit " << limit;
  }
}

// A run of bytes over 0x7F is composed only as far as the line holds it,
// wherever the line's end falls in it: inside a pair, after a sequence cut
// short, in bytes that are no UTF-8, in continuation bytes that follow a
// whole sequence.
TEST(LogJsonTextTest, ATextCutInsideBytesOverAsciiIsTheStartOfItsFullText) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"5 MB of CJK", Repeated("\xe4\xb8\xad", 5 * 1024 * 1024 / 3)},
      {"pairs", Repeated("\xf0\x9f\x98\x80", 400)},
      {"invalid bytes", Repeated("\xff\xe4\xb8\xf0\x9f\xc0", 300)},
      {"continuation bytes after a sequence", Repeated("\xe4\xb8\xad\x80\x80\x80\x80\x80", 200)},
      // Handed to the serialiser from the invalid bytes on. A pair cut
      // short is written as long as it is: the room's end falls in the run
      // as it falls in what is written of it.
      {"CJK after an invalid byte", "\xff" + Repeated("\xe4\xb8\xad", 400)},
      {"pairs after a pair cut short", "\xf0\x9f\x98" + Repeated("\xf0\x9f\x98\x80", 300)},
  };
  for (const auto& c : cases) {
    // Each shift moves the line's end one byte further into the pattern.
    for (size_t shift = 0; shift < 8; ++shift) {
      SCOPED_TRACE(std::string(c.name) + ", shift " + std::to_string(shift));
      const std::string text = std::string(shift, 'a') + c.text;
      Variant map = Variant::EmptyMap();
      map.Set("k", Variant(text));
      const std::string full = framework::VariantToString(map);
      EXPECT_TRUE(advertisements::VariantLogText(map) == full.substr(0, 1024));
      const JsonValue json(JsonValue::Json{{"k", text}});
      const std::string styled = json.ToStyledString();
      EXPECT_TRUE(advertisements::StyledLogText(json) == styled.substr(0, 1024));
    }
  }
}

// Every four bytes of a set that starts, continues, ends or breaks
// sequences, between ASCII letters, and at the end of the text.
TEST(LogJsonTextTest, EveryShortRunOfBytesOverAsciiIsWrittenAsTheSerialiserWritesIt) {
  const char bytes[] = {'a',    '\x80', '\x8f', '\x90', '\x9f', '\xa0', '\xbf', '\xc1',
                        '\xc2', '\xe0', '\xed', '\xef', '\xf0', '\xf4', '\xf5'};
  constexpr int kBytes = sizeof bytes;
  int failed = 0;
  for (int code = 0; code < kBytes * kBytes * kBytes * kBytes; ++code) {
    std::string run;
    for (int k = 0, rest = code; k < 4; ++k, rest /= kBytes) run += bytes[rest % kBytes];
    for (const std::string& text : {"x" + run + "y", run}) {
      const Variant value(text);
      const std::string full = framework::VariantToString(value);
      failed += advertisements::VariantLogText(value) != full;
    }
  }
  EXPECT_EQ(failed, 0);
}

// The serialiser is handed the room and at most the three continuation
// bytes that complete the sequence the room cuts.
TEST(LogJsonTextTest, ARunGoesToTheSerialiserAsFarAsTheRoomAndItsLastSequence) {
  const std::string cjk = Repeated("\xe4\xb8\xad", 4);
  const std::string pairs = Repeated("\xf0\x9f\x98\x80", 2);
  const struct {
    const char* name;
    std::string text;
    size_t from, room, end;
  } cases[] = {
      {"the room ends a sequence", cjk, 0, 3, 3},
      {"the room cuts a sequence", cjk, 0, 4, 6},
      {"the room cuts a sequence before its last byte", cjk, 0, 11, 12},
      {"the room cuts a pair after its lead", pairs, 0, 1, 4},
      {"the room cuts a pair before its last byte", pairs, 0, 7, 8},
      {"continuation bytes after the room", std::string(10, '\x80'), 0, 2, 5},
      {"the run ends before the room", "ab" + cjk + "c", 2, 100, 14},
      {"the text ends inside the room's sequence", cjk.substr(0, 5), 0, 4, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(advertisements::LogRunEnd(c.text, c.from, c.room), c.end) << c.name;
  }
}

}  // namespace
