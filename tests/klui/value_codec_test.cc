// The variant encodings of the declarative library's value types: written
// and read back, the forms readers accept, neutral reads of empty values,
// and colour texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "klui/modifier/modifier_mixins.h"
#include "klui/values.h"

namespace {

using base::variant::Variant;

// Builds a map Variant from a brace list of key and value pairs.
Variant Map(std::initializer_list<std::pair<const std::string, Variant>> entries) {
  return Variant(Variant::Map(entries));
}

// Each value type writes its own encoding: doubles for dp, maps keyed by member name for sizes,
// ranges, padding, fills and text units, 64-bit integers for content scale and cursor, and
// unsigned integers for colours and resource ids. A null C string is written as an empty string.
TEST(ValueEncodingTest, WritesEachTypeInItsForm) {
  struct Case {
    const char* name;
    Variant written;
    Variant expected;
  };
  const std::vector<Case> cases = {
      {"colour", KLValue<klui::Color>(klui::Color(0xFF4E5461)).observable().value(),
       Variant(0xFF4E5461u)},
      {"dp", KLValue<klui::Dp>(12).observable().value(), Variant(12.0)},
      {"size", KLValue<KLDSize>(KLDSize{8, 16}).observable().value(),
       Map({{"width", 8.0}, {"height", 16.0}})},
      {"range",
       KLValue<KLClosedRange<KLDSize>>(KLClosedRange<KLDSize>{{1, 2}, {3, 4}})
           .observable()
           .value(),
       Map({{"min", Map({{"width", 1.0}, {"height", 2.0}})},
            {"max", Map({{"width", 3.0}, {"height", 4.0}})}})},
      {"padding", KLValue<KLPadding>(KLPadding{12, 0, 18, 0}).observable().value(),
       Map({{"start", 12.0}, {"top", 0.0}, {"end", 18.0}, {"bottom", 0.0}})},
      {"fill", KLValue<klui::KLFill>(klui::KLFill{2, 1.0}).observable().value(),
       Map({{"kind", 2}, {"fraction", 1.0}})},
      {"content scale", KLValue<klui::ContentScale>(klui::ContentScale::kFit).observable().value(),
       Variant(3LL)},
      {"cursor", KLValue<klui::CursorShape>(klui::CursorShape::kPointingHand).observable().value(),
       Variant(13LL)},
      {"resource id", KLValue<klui::DrawableResId>(0x8f010001u).observable().value(),
       Variant(0x8f010001u)},
      {"text", KLValue<std::string>("title").observable().value(), Variant("title")},
      {"null C string", KLValue<std::string>(static_cast<const char*>(nullptr)).observable().value(),
       Variant("")},
      {"text unit", KLValue<klui::TextUnit>(klui::TextUnit{14, 1}).observable().value(),
       Map({{"value", 14.0}, {"unit", 1}})},
      {"font weight", KLValue<klui::FontWeight>(400).observable().value(), Variant(400)},
      {"unsigned", KLValue<unsigned int>(1u).observable().value(), Variant(1u)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.name << ": " << c.written.ToString();
}

// Each type reads back the value it wrote, including a background with its shape, border and brush
// all set.
TEST(ValueEncodingTest, ReadsBackWhatItWrites) {
  EXPECT_EQ(KLValue<klui::Color>(klui::Color(0x80112233)).Get(), klui::Color(0x80112233));
  EXPECT_EQ(KLValue<klui::Dp>(7.5).Get().value, 7.5);
  const KLDSize size = KLValue<KLDSize>(KLDSize{8, 16}).Get();
  EXPECT_EQ(size.width, 8.0);
  EXPECT_EQ(size.height, 16.0);
  const KLPadding padding = KLValue<KLPadding>(KLPadding{1, 2, 3, 4}).Get();
  EXPECT_EQ(std::vector<double>({padding.start, padding.top, padding.end, padding.bottom}),
            std::vector<double>({1, 2, 3, 4}));
  EXPECT_EQ(KLValue<klui::Shape>(klui::Shape::RoundedRectShape(8)).Get(),
            klui::Shape::RoundedRectShape(8));
  EXPECT_EQ(KLValue<klui::ButtonState>(klui::ButtonState::kPressed).Get(),
            klui::ButtonState::kPressed);
  const klui::Background background = KLValue<klui::Background>(klui::Background(
      klui::Color(0xFF000001), klui::Shape::RoundedRectShape(4),
      klui::Border{klui::Dp(1), klui::Color(0xFF000002)},
      klui::Brush{{klui::Color(1), klui::Color(2)}})).Get();
  EXPECT_EQ(background.color(), klui::Color(0xFF000001));
  ASSERT_TRUE(background.shape() && background.border() && background.brush());
  EXPECT_EQ(background.border()->color, klui::Color(0xFF000002));
  EXPECT_EQ(background.brush()->colors.size(), 2u);
  const klui::RenderLayerProperties layer =
      KLValue<klui::RenderLayerProperties>(klui::ClipLayerRecord(klui::Shape::RoundedRectShape(8)))
          .Get();
  EXPECT_TRUE(layer.clip);
  EXPECT_EQ(layer.shape, klui::Shape::RoundedRectShape(8));
  // The shadow colour is not given to the clip record, yet it reads back as 0xFF000000.
  EXPECT_EQ(layer.shadow_color, 0xFF000000u);
  EXPECT_EQ(KLValue<klui::Drawable>(klui::Drawable::FromSource(":/a.png")).Get().source(),
            ":/a.png");
  // An empty drawable is written as a null Variant.
  EXPECT_TRUE(KLValue<klui::Drawable>(klui::Drawable::Empty()).observable().value().IsNull());
}

TEST(ValueEncodingTest, DpReaderTakesADoubleOrAMapWithValue) {
  struct Case {
    Variant stored;
    double expected;
  };
  // Dp accepts a double, or a map whose "value" holds a double or an int, so a map with 3 reads
  // 3.0. A bare int, a string or a null Variant reads 0.
  const std::vector<Case> cases = {
      {Variant(8.0), 8.0},
      {Map({{"value", 8.0}}), 8.0},
      {Map({{"value", 3}}), 3.0},
      {Variant(5), 0.0},  // neither a double nor a map: GetDouble's answer
      {Variant("8"), 0.0},
      {Variant(), 0.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(klui::Dp::From(c.stored).value, c.expected) << c.stored.ToString();
  // The members of a size go through the same reader, so a width given as a map with "value" reads
  // the same as a plain double.
  const KLDSize size = KLDSize::From(Map({{"width", Map({{"value", 8.0}})}, {"height", 16.0}}));
  EXPECT_EQ(size.width, 8.0);
  EXPECT_EQ(size.height, 16.0);
}

TEST(ValueEncodingTest, NaNAndInfiniteSizesSurviveTheRoundTrip) {
  // The bit check fixes the exact NaN that UnsetSizeBound returns. The range then shows that NaN
  // and both infinities come back unchanged through the encoding.
  const double nan = klui::UnsetSizeBound();
  const double inf = std::numeric_limits<double>::infinity();
  uint64_t bits;
  std::memcpy(&bits, &nan, sizeof bits);
  EXPECT_EQ(bits, 0x7FF8000000000000ull);
  const KLClosedRange<KLDSize> range =
      KLValue<KLClosedRange<KLDSize>>(KLClosedRange<KLDSize>{{nan, 20}, {inf, -inf}}).Get();
  EXPECT_TRUE(std::isnan(range.min.width));
  EXPECT_EQ(range.min.height, 20.0);
  EXPECT_EQ(range.max.width, inf);
  EXPECT_EQ(range.max.height, -inf);
}

// A KLValue with nothing stored reads each type's neutral value: false, empty, 0, the normal
// button state, an empty drawable and a rectangle shape.
TEST(ValueEncodingTest, EmptyValuesAndMissingMembersReadNeutral) {
  EXPECT_FALSE(KLValue<bool>().Get());
  EXPECT_EQ(KLValue<std::string>().Get(), "");
  EXPECT_EQ(KLValue<int>().Get(), 0);
  EXPECT_EQ(KLValue<klui::Color>().Get(), klui::Color(0));
  EXPECT_EQ(KLValue<klui::Dp>().Get().value, 0.0);
  EXPECT_EQ(KLValue<klui::DrawableResId>().Get().id, 0u);
  EXPECT_EQ(KLValue<klui::ButtonState>().Get(), klui::ButtonState::kNormal);
  EXPECT_TRUE(KLValue<klui::Drawable>().Get().IsEmpty());
  const KLDSize size = KLValue<KLDSize>().Get();
  EXPECT_EQ(size.width, 0.0);
  EXPECT_EQ(size.height, 0.0);
  EXPECT_EQ(KLValue<klui::TextUnit>().Get().unit, 0);
  EXPECT_EQ(KLValue<klui::Shape>().Get(), klui::Shape::Rectangle());
  // The wrong kind reads neutral too.
  EXPECT_EQ(KLValue<klui::Color>(KLObservableObject(Variant("#FFFFFFFF"))).Get(), klui::Color(0));
  EXPECT_FALSE(KLValue<bool>(KLObservableObject(Variant("true"))).Get());
}

TEST(ColorParseTest, ReadsTheHexFormsAndFallsBackOnAnythingElse) {
  const klui::Color fallback(0x12345678);
  struct Case {
    const char* text;
    uint32_t expected;
  };
  // Eight hex digits are read as ARGB. Six digits get an opaque alpha, and three digits double
  // each digit, so "#abc" gives 0xFFAABBCC. Any other length, a missing '#', a non-hex digit or a
  // trailing space gives the fallback.
  const std::vector<Case> cases = {
      {"#00000000", 0x00000000},
      {"#FF4E5461", 0xFF4E5461},
      {"#80ff0000", 0x80FF0000},
      {"#4E5461", 0xFF4E5461},
      {"#abc", 0xFFAABBCC},
      {"", 0x12345678},
      {"#", 0x12345678},
      {"4E5461", 0x12345678},
      {"#4E546", 0x12345678},
      {"#4E54611", 0x12345678},
      {"#GG0000", 0x12345678},
      {"#FF4E5461 ", 0x12345678},
      {"red", 0x12345678},
      {"#FF4E54610", 0x12345678},
  };
  for (const Case& c : cases)
    EXPECT_EQ(klui::Color::Parse(c.text, fallback).argb(), c.expected) << '"' << c.text << '"';
  // The string has nine characters, the length of the eight-digit form, but its NUL is not a hex
  // digit. This shows the parser reads the whole length and not just up to the first NUL.
  EXPECT_EQ(klui::Color::Parse(std::string("#FF\0FFFFF", 9), fallback), fallback);
}

}  // namespace
