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

}  // namespace
