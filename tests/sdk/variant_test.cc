/*
 * These tests cover Variant. They check the GetType number for each stored kind, default results
 * when a read doesn't match the kind, and saturating number conversions. They also check map
 * building, weak handles that lock only as the type named by their token, and JSON round trips
 * that keep 64-bit integers exact. Widget, Other and the Padding/Tagged pair give FromWeak types
 * that carry a token, so LockWeak can compare them.
 */
#include "base/variant/variant.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json_value.h"

namespace {

using base::variant::Variant;

// FromWeak reads kVariantTypeToken through VariantTokenType. value starts at 7 so a locked handle
// can be checked.
struct Widget {
  static constexpr const char kVariantTypeToken[] = "test.Widget";
  using VariantTokenType = Widget;
  int value = 7;
};
struct Other {
  static constexpr const char kVariantTypeToken[] = "test.Other";
  using VariantTokenType = Other;
};

TEST(VariantTest, TagsAndTypeTests) {
  int anything = 0;
  struct Case {
    Variant value;
    int tag;
  };
  // These are the numbers GetType returns. Null and nullptr are both 0, and a plain int is 3 while
  // 1 << 40 is 8. Both a 64-bit unsigned value and 4294967295u give 10.
  const Case cases[] = {
      {Variant(), 0},
      {Variant(nullptr), 0},
      {Variant(true), 1},
      {Variant("text"), 2},
      {Variant(std::string("text")), 2},
      {Variant(3), 3},
      {Variant(2.5), 4},
      {Variant(static_cast<void*>(&anything)), 5},
      {Variant::EmptyArray(), 6},
      {Variant::EmptyMap(), 7},
      {Variant(int64_t{1} << 40), 8},
      {Variant::MakeWeak(std::weak_ptr<void>(), "x"), 9},
      {Variant(uint64_t{1} << 63), 10},
      {Variant(4294967295u), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(c.value.GetType(), c.tag);
    EXPECT_EQ(c.value.IsNull(), c.tag == 0);
    EXPECT_EQ(c.value.IsBoolean(), c.tag == 1);
    EXPECT_EQ(c.value.IsString(), c.tag == 2);
    EXPECT_EQ(c.value.IsPointer(), c.tag == 5);
    EXPECT_EQ(c.value.IsMap(), c.tag == 7);
  }
}

TEST(VariantTest, PointerOfAnyTypeIsAPointerNotABoolean) {
  Widget w;
  // A Widget* is stored as pointer kind, not converted to a boolean.
  Variant v(&w);
  EXPECT_TRUE(v.IsPointer());
  EXPECT_EQ(v.AsPointer(), &w);
}

TEST(VariantTest, WrongKindReadsGiveDefaults) {
  const Variant values[] = {Variant(), Variant(true), Variant("5"),
                            Variant::EmptyMap(), Variant::EmptyArray()};
  for (const Variant& v : values) {
    SCOPED_TRACE(v.GetType());
    // The boolean check is skipped for Variant(true), which reads true.
    if (!v.IsBoolean()) {
      EXPECT_FALSE(v.AsBoolean());
    }
    EXPECT_EQ(v.AsInteger(), 0);
    EXPECT_EQ(v.AsInt32(), 0);
    EXPECT_EQ(v.AsUint32(), 0u);
    EXPECT_EQ(v.AsDouble(), 0.0);
    if (!v.IsString()) {
      EXPECT_EQ(v.AsString(), "");
    }
    EXPECT_EQ(v.AsPointer(), nullptr);
    EXPECT_TRUE(v.AsAnyWeak().expired());
    EXPECT_EQ(v.Get("k"), nullptr);
    EXPECT_FALSE(v.Has("k"));
    EXPECT_EQ(v.GetString("k", "d"), "d");
    EXPECT_EQ(v.At(0), nullptr);
  }
  // AsCStr on an integer gives an empty string rather than formatting the number.
  EXPECT_STREQ(Variant(1).AsCStr(), "");
}

TEST(VariantTest, NumbersConvertWithSaturation) {
  // Out-of-range reads clamp: 1 << 40 read as int32 gives INT32_MAX, -1 read as unsigned gives 0,
  // and uint64 max read as int64 gives INT64_MAX. A double truncates toward zero (12.9 gives 12)
  // and clamps when too large (1e300).
  EXPECT_EQ(Variant(int64_t{1} << 40).AsInt32(),
            std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Variant(-1).AsUint32(), 0u);
  EXPECT_EQ(Variant(-1).AsUint64(), 0u);
  EXPECT_EQ(Variant(uint64_t{18446744073709551615u}).AsInteger(),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Variant(12.9).AsInt32(), 12);
  EXPECT_EQ(Variant(1e300).AsInt32(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Variant(7).AsDouble(), 7.0);
  // An unsigned 32-bit value with its top bit set reads back unchanged through AsUint32.
  EXPECT_EQ(Variant(0xB0B6C333u).AsUint32(), 0xB0B6C333u);
}

TEST(VariantTest, SignedThirtyTwoBitReadKeepsTheBitsOfAnUnsignedValue) {
  struct Case {
    Variant value;
    int32_t read;
  };
  // Any stored integer from 0 to 0xFFFFFFFF is read as its two's-complement bits: 0x80000000 gives
  // INT32_MIN, and 0xFFFFFFFF stored as int64 gives -1. Integers outside that range clamp to the
  // int32 limits.
  const Case cases[] = {
      {Variant(0xFF4E5461u), static_cast<int32_t>(0xFF4E5461u)},
      {Variant(uint64_t{0x80000000u}), std::numeric_limits<int32_t>::min()},
      {Variant(int64_t{0xFFFFFFFFu}), -1},
      {Variant(0x7FFFFFFFu), std::numeric_limits<int32_t>::max()},
      // Past 32 unsigned bits, and below, it still saturates.
      {Variant(uint64_t{0x100000000u}), std::numeric_limits<int32_t>::max()},
      {Variant(int64_t{-0x80000001LL}), std::numeric_limits<int32_t>::min()},
      // A double is no stored integer: it saturates.
      {Variant(4283323489.0), std::numeric_limits<int32_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.AsDouble());
    EXPECT_EQ(c.value.AsInt32(), c.read);
  }
  Variant map = Variant::EmptyMap();
  map.Set("color", Variant(0x80FF0000u));
  // GetInt32 follows the same rule, so casting back to uint32 restores the stored bits.
  EXPECT_EQ(static_cast<uint32_t>(map.GetInt32("color", 0)), 0x80FF0000u);
}

TEST(VariantTest, MapSetGetAndTypedKeyReads) {
  Variant v;
  v.Set("name", "egg");
  v.Set("count", 3);
  // operator[] on a map creates the missing key.
  v["flag"] = true;
  ASSERT_TRUE(v.IsMap());
  EXPECT_EQ(v.Size(), 3u);
  ASSERT_NE(v.Get("count"), nullptr);
  EXPECT_EQ(v.Get("count")->AsInt32(), 3);
  EXPECT_EQ(v.GetString("name"), "egg");
  // A typed read returns its default when the key exists but holds another kind.
  EXPECT_EQ(v.GetString("count", "x"), "x");
  EXPECT_EQ(v.GetInt32("name", -1), -1);
  EXPECT_TRUE(v.GetBoolean("flag"));
  EXPECT_TRUE(v.Remove("flag"));
  EXPECT_FALSE(v.Has("flag"));

  Variant s("text");
  s.Set("k", 1);  // a scalar becomes a map on the first field
  EXPECT_TRUE(s.IsMap());
}

// FromWeak records Widget's token. LockWeak returns null for a different token, for a value that
// is not a weak handle, and once the object is gone.
TEST(VariantTest, WeakHandleLocksOnlyAsItsOwnType) {
  auto widget = std::make_shared<Widget>();
  Variant v = Variant::FromWeak(widget);
  EXPECT_EQ(v.GetType(), 9);
  EXPECT_EQ(v.WeakTypeToken(), "test.Widget");
  ASSERT_NE(v.LockWeak<Widget>(), nullptr);
  EXPECT_EQ(v.LockWeak<Widget>()->value, 7);
  EXPECT_EQ(v.LockWeak<Other>(), nullptr);
  EXPECT_EQ(Variant(3).LockWeak<Widget>(), nullptr);
  widget.reset();
  EXPECT_EQ(v.LockWeak<Widget>(), nullptr);
  EXPECT_TRUE(v.AsAnyWeak().expired());
}

// The tagged class is the second base: its address differs from the
// derived object's.
struct Padding {
  virtual ~Padding() = default;
  int64_t padding[4] = {1, 2, 3, 4};
};
struct Tagged {
  static constexpr const char kVariantTypeToken[] = "test.Tagged";
  using VariantTokenType = Tagged;
  virtual ~Tagged() = default;
  int tag_value = 11;
};
struct TaggedSecond : Padding, Tagged {};

// Through VariantTokenType, FromWeak on TaggedSecond records Tagged's token. LockWeak then returns
// the address of the Tagged subobject, which equals static_cast and differs from the derived
// object's address.
TEST(VariantTest, WeakHandleOfADerivedClassHoldsItsTaggedBase) {
  auto derived = std::make_shared<TaggedSecond>();
  Variant v = Variant::FromWeak(derived);
  EXPECT_EQ(v.WeakTypeToken(), "test.Tagged");
  std::shared_ptr<Tagged> locked = v.LockWeak<Tagged>();
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked.get(), static_cast<Tagged*>(derived.get()));
  EXPECT_EQ(locked->tag_value, 11);
  // locked is released first so that no owner is left when derived goes.
  locked.reset();
  derived.reset();
  EXPECT_EQ(v.LockWeak<Tagged>(), nullptr);
}

TEST(VariantTest, JsonRoundTripKeepsKindsAndBigIntegers) {
  const std::string text =
      R"({"a":1,"b":-2147483649,"c":9007199254740993,"d":18446744073709551615,)"
      R"("e":1.5,"f":"x","g":[true,null],"h":{"i":{}}})";
  Variant v = Variant::FromJson(text);
  ASSERT_TRUE(v.IsMap());
  // Each integer takes the narrowest of int32, int64 and uint64 that holds it. 1 is int32,
  // -2147483649 sits one below the int32 minimum and so is int64, and uint64 max is uint64.
  EXPECT_EQ(v.Get("a")->GetType(), Variant::kTypeInt32);
  EXPECT_EQ(v.Get("b")->GetType(), Variant::kTypeInt64);
  EXPECT_EQ(v.Get("b")->AsInteger(), -2147483649LL);
  EXPECT_EQ(v.Get("c")->AsInteger(), 9007199254740993LL);  // above 2^53
  EXPECT_EQ(v.Get("d")->GetType(), Variant::kTypeUInt64);
  EXPECT_EQ(v.Get("d")->AsUint64(), 18446744073709551615ULL);
  EXPECT_EQ(v.Get("e")->AsDouble(), 1.5);
  EXPECT_EQ(v.Get("g")->Size(), 2u);
  EXPECT_TRUE(v.Get("g")->At(1)->IsNull());
  EXPECT_TRUE(v.Get("h")->Get("i")->IsMap());

  // Through the text form and back, and through a parsed JsonValue.
  EXPECT_EQ(Variant::FromJson(v.ToString()), v);
  base::json::JsonValue json;
  ASSERT_EQ(json.ParseFromJson(text), 0);
  EXPECT_EQ(Variant::FromJson(json), v);
  EXPECT_EQ(v.ToJson()["c"].AsInteger(), 9007199254740993LL);
}

TEST(VariantTest, BadJsonTextGivesNull) {
  const char* texts[] = {"", "{", "{\"a\":}", "[1,]", "nul", "\"\xff\"",
                         "{\"a\":1} x"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    // A syntax error, a bad byte, a bare "nul" or trailing text each give null, never a partial
    // value.
    EXPECT_TRUE(Variant::FromJson(std::string(t)).IsNull());
  }
  // 100000 unclosed brackets must give null without crashing.
  EXPECT_TRUE(Variant::FromJson(std::string(100000, '[')).IsNull());
}

TEST(VariantTest, ToStringWritesPointersAsNull) {
  int x = 0;
  Variant v;
  v.Set("p", Variant(static_cast<void*>(&x)));
  v.Set("s", "a\"b");
  // A pointer is written as null and a quote is escaped. VariantToString gives "" for a null
  // Variant and for nullptr, and decimal text for an integer.
  EXPECT_EQ(v.ToString(), R"({"p":null,"s":"a\"b"})");
  EXPECT_EQ(framework::VariantToString(Variant()), "");
  EXPECT_EQ(framework::VariantToString(nullptr), "");
  EXPECT_EQ(framework::VariantToString(Variant(5)), "5");
}

}  // namespace
