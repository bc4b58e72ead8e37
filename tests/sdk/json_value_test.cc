/*
 * These tests cover JsonValue. A parse failure is reported as a nonzero code and leaves the value
 * null. Objects keep insertion order, and a repeated key keeps its first position but takes its
 * last value. Reads of missing members or wrong kinds return defaults, and integer reads saturate.
 * Values behave as independent copies: a child survives its parent, and writes to a copy or a
 * child never reach the source.
 */
#include "base/json/json_value.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using base::json::JsonValue;

TEST(JsonValueTest, ParseResultAndKinds) {
  JsonValue v;
  const std::string text = R"({"s":"x","i":42,"d":1.5,"o":{},"a":[1]})";
  // ParseFromJson returns 0 on success.
  ASSERT_EQ(v.ParseFromJson(text.data(), text.size()), 0);
  EXPECT_TRUE(v.IsObject());
  EXPECT_TRUE(v["s"].IsString());
  EXPECT_TRUE(v["i"].IsInteger());
  EXPECT_FALSE(v["d"].IsInteger());
  EXPECT_TRUE(v["o"].IsObject());
  EXPECT_EQ(v["a"][0].AsInteger(), 1);
  EXPECT_EQ(v.GetMemberNames(),
            (std::vector<std::string>{"s", "i", "d", "o", "a"}));

  // The bad inputs are an empty text, an unclosed object, a single-quoted key, a trailing comma
  // and a string holding non-UTF-8 bytes. After each failure v must be null, even though it held
  // an object before.
  const char* bad[] = {"", "{", "{'a':1}", "[1,]", "\"\xc3\x28\""};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    EXPECT_NE(v.ParseFromJson(b, std::strlen(b)), 0);
    EXPECT_TRUE(v.IsNull());
  }
  EXPECT_NE(v.ParseFromJson(nullptr, 0), 0);
  // 5000 unclosed brackets must fail cleanly rather than crash.
  const std::string deep(5000, '[');
  EXPECT_NE(v.ParseFromJson(deep), 0);
}

// A repeated key keeps its first place and takes its last value, however
// many members its object has; integers stay exact to 64 bits.
TEST(JsonValueTest, ObjectsKeepTheirOrderAndRepeatedKeysTheirFirstPlace) {
  // many holds k0 to k999, then repeats k500 twice at the end. many_parsed is the expected text,
  // with k500 in its original place holding "last".
  std::string many = "{";
  std::string many_parsed = "{";
  for (int i = 0; i < 1000; ++i) {
    const std::string member = "\"k" + std::to_string(i) + "\":" + std::to_string(i);
    many += member + ",";
    many_parsed += (i == 500 ? std::string(R"("k500":"last")") : member) + ",";
  }
  // These are int64 min, int64 max and uint64 max, which must come back exactly.
  const std::string extremes =
      R"("min":-9223372036854775808,"max":9223372036854775807,"umax":18446744073709551615)";
  many += extremes + R"(,"k500":{"x":1},"k500":"last"})";
  many_parsed += extremes + "}";
  const struct {
    const char* name;
    std::string text;
    std::string parsed;  // as ToString writes it
  } kCases[] = {
      {"repeated key", R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {"repeated object", R"({"a":{"x":1},"b":0,"a":{"y":[2]}})", R"({"a":{"y":[2]},"b":0})"},
      {"in a list", R"([{"a":1,"a":2},{"a":3}])", R"([{"a":2},{"a":3}])"},
      {"many keys", many, many_parsed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    JsonValue v;
    ASSERT_EQ(v.ParseFromJson(c.text), 0);
    EXPECT_EQ(v.ToString(), c.parsed);
  }
  JsonValue v;
  ASSERT_EQ(v.ParseFromJson(many), 0);
  // 1000 keys plus the 3 extremes give 1003. The two repeated k500 members add no entries.
  EXPECT_EQ(v.Size(), 1003u);
  EXPECT_EQ(v.GetMemberNames()[500], "k500");
  EXPECT_TRUE(v["min"].raw().is_number_integer());
  EXPECT_EQ(v["min"].AsInteger(), INT64_MIN);
  EXPECT_EQ(v["max"].AsInteger(), INT64_MAX);
  // umax is above int64 max, so it is stored as an unsigned integer.
  EXPECT_TRUE(v["umax"].raw().is_number_unsigned());
  EXPECT_EQ(v["umax"].AsUint64(), UINT64_MAX);
}

TEST(JsonValueTest, MissingKeysAndWrongKindsNeverThrow) {
  JsonValue v;
  ASSERT_EQ(v.ParseFromJson(std::string(R"({"s":"x","i":7,"n":null})")), 0);
  EXPECT_TRUE(v["missing"].IsNull());
  EXPECT_TRUE(v["missing"]["deeper"][3].IsNull());
  // Indexing a string by key returns null instead of throwing.
  EXPECT_TRUE(v["s"]["k"].IsNull());  // not an object
  EXPECT_EQ(v["i"].AsString(), "");
  EXPECT_STREQ(v["i"].GetCStr(), "");
  EXPECT_EQ(v["s"].AsInteger(), 0);
  EXPECT_EQ(v["n"].AsInteger(), 0);
  // A negative index on an object gives null, which reads as 0.
  EXPECT_EQ(v[-1].AsInteger(), 0);
  EXPECT_EQ(JsonValue(std::string("x"))[0].AsString(), "");
}

// 2^64-1 clamps to INT64_MAX when read as int64 and to INT32_MAX when read as int32. -5 read as
// uint64 clamps to 0. 2^53+1 has no exact double, so getting it back exactly shows integer reads
// don't go through double.
TEST(JsonValueTest, IntegerReadsSaturateInsteadOfWrapping) {
  JsonValue v;
  ASSERT_EQ(v.ParseFromJson(std::string(
                R"({"max":18446744073709551615,"neg":-5,"big":9007199254740993})")),
            0);
  EXPECT_EQ(v["max"].AsInteger(), INT64_MAX);
  EXPECT_EQ(v["max"].AsUint64(), UINT64_MAX);
  EXPECT_EQ(v["max"].AsInt32(), INT32_MAX);
  EXPECT_EQ(v["neg"].AsInteger(), -5);
  EXPECT_EQ(v["neg"].AsUint64(), 0u);
  EXPECT_EQ(v["big"].AsInteger(), 9007199254740993);
}

TEST(JsonValueTest, ChildrenOutliveTheirParent) {
  JsonValue child;
  {
    JsonValue parent;
    ASSERT_EQ(parent.ParseFromJson(std::string(R"({"a":{"b":"c"}})")), 0);
    // Assigning parent["a"] gives child its own data, which stays readable after parent is
    // destroyed.
    child = parent["a"];
  }
  EXPECT_EQ(child["b"].AsString(), "c");
}

TEST(JsonValueTest, BuildingKeepsOrderAndValueSemantics) {
  JsonValue o = JsonValue::Object();
  o.Set("z", 1);
  o.Set("a", "t");
  JsonValue copy = o;
  copy.Set("m", true);
  EXPECT_FALSE(o.HasMember("m"));  // a copy never writes through
  EXPECT_EQ(copy.ToString(), R"({"z":1,"a":"t","m":true})");

  JsonValue inner;
  inner.Set("k", int64_t{9007199254740993});
  o.Set("inner", inner);
  // Set stores o as it was at that moment, so "self" holds z and a but no "self" member of its
  // own.
  o.Set("self", o);
  EXPECT_EQ(o["inner"]["k"].AsInteger(), 9007199254740993);
  EXPECT_EQ(o["self"]["z"].AsInteger(), 1);

  JsonValue sub = o["inner"];
  sub.Set("k", 1);  // a child detaches before a write
  EXPECT_EQ(o["inner"]["k"].AsInteger(), 9007199254740993);

  // Set on a string is ignored, so the value stays a string rather than turning into an object.
  JsonValue s("x");
  s.Set("k", 1);  // ignored on a string
  EXPECT_TRUE(s.IsString());
}

// ToStyledString must still name the member and produce text that parses back, even when the
// stored string holds invalid bytes.
TEST(JsonValueTest, StyledStringSurvivesInvalidUtf8) {
  JsonValue o = JsonValue::Object();
  o.Set("bad", std::string("a\xff\xfe" "b"));
  std::string text = o.ToStyledString();
  EXPECT_NE(text.find("\"bad\""), std::string::npos);
  EXPECT_NE(text.find('b'), std::string::npos);
  JsonValue back;
  EXPECT_EQ(back.ParseFromJson(text), 0);  // replacement keeps it valid
}

}  // namespace
