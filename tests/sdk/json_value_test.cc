#include "base/json/json_value.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using base::json::JsonValue;

TEST(JsonValueTest, ParseResultAndKinds) {
  JsonValue v;
  const std::string text = R"({"s":"x","i":42,"d":1.5,"o":{},"a":[1]})";
  ASSERT_EQ(v.ParseFromJson(text.data(), text.size()), 0);
  EXPECT_TRUE(v.IsObject());
  EXPECT_TRUE(v["s"].IsString());
  EXPECT_TRUE(v["i"].IsInteger());
  EXPECT_FALSE(v["d"].IsInteger());
  EXPECT_TRUE(v["o"].IsObject());
  EXPECT_EQ(v["a"][0].AsInteger(), 1);
  EXPECT_EQ(v.GetMemberNames(),
            (std::vector<std::string>{"s", "i", "d", "o", "a"}));

  const char* bad[] = {"", "{", "{'a':1}", "[1,]", "\"\xc3\x28\""};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    EXPECT_NE(v.ParseFromJson(b, std::strlen(b)), 0);
    EXPECT_TRUE(v.IsNull());
  }
  EXPECT_NE(v.ParseFromJson(nullptr, 0), 0);
  const std::string deep(5000, '[');
  EXPECT_NE(v.ParseFromJson(deep), 0);
}

TEST(JsonValueTest, MissingKeysAndWrongKindsNeverThrow) {
  JsonValue v;
  ASSERT_EQ(v.ParseFromJson(std::string(R"({"s":"x","i":7,"n":null})")), 0);
  EXPECT_TRUE(v["missing"].IsNull());
  EXPECT_TRUE(v["missing"]["deeper"][3].IsNull());
  EXPECT_TRUE(v["s"]["k"].IsNull());  // not an object
  EXPECT_EQ(v["i"].AsString(), "");
  EXPECT_STREQ(v["i"].GetCStr(), "");
  EXPECT_EQ(v["s"].AsInteger(), 0);
  EXPECT_EQ(v["n"].AsInteger(), 0);
  EXPECT_EQ(v[-1].AsInteger(), 0);
  EXPECT_EQ(JsonValue(std::string("x"))[0].AsString(), "");
}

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
  o.Set("self", o);
  EXPECT_EQ(o["inner"]["k"].AsInteger(), 9007199254740993);
  EXPECT_EQ(o["self"]["z"].AsInteger(), 1);

  JsonValue sub = o["inner"];
  sub.Set("k", 1);  // a child detaches before a write
  EXPECT_EQ(o["inner"]["k"].AsInteger(), 9007199254740993);

  JsonValue s("x");
  s.Set("k", 1);  // ignored on a string
  EXPECT_TRUE(s.IsString());
}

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
