// Modifier chains: what each operation puts on the chain, dumped as (kind,
// name, value, flags), in call order, with the receiver left without a
// chain after every operation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "klui/modifier/modifiers.h"

namespace {

using base::variant::Variant;
using klui::ModifierBase;
using klui::ModifierElement;

// One element flattened to text, so whole chains compare by value in EXPECT_EQ and print readably
// on failure.
struct Dumped {
  std::string kind;
  std::string name;
  std::string value;  // the current values' text, joined by " | "
  // Flags exactly as the element reports them; in these cases 1 on size and wrap_content, 0x1800
  // on the clip layer, 0 elsewhere.
  int64_t flags;
  bool operator==(const Dumped& o) const {
    return kind == o.kind && name == o.name && value == o.value && flags == o.flags;
  }
};

// Lets gtest print a Dumped in failure messages.
std::ostream& operator<<(std::ostream& os, const Dumped& d) {
  return os << "(" << d.kind << ", " << d.name << ", " << d.value << ", " << d.flags << ")";
}

// Walks the elements in chain order and reads each value at dump time, so a value that follows a
// source shows what it holds now.
std::vector<Dumped> Dump(const ModifierBase& modifier) {
  std::vector<Dumped> out;
  for (size_t i = 0; i < modifier.ElementCount(); ++i) {
    const ModifierElement* e = modifier.ElementAt(i);
    std::string value;
    for (const KLObservableObject& v : e->values()) {
      // Several values are joined with " | ", as in WrapContent's "0.0 | false".
      if (!value.empty()) value += " | ";
      value += v.value().ToString();
    }
    out.push_back({ModifierElement::KindName(e->kind()), e->name(), value, e->flags()});
  }
  return out;
}

// Runs one operation on a receiver and checks that the receiver is left
// without a chain.
template <class M, class Op>
auto Apply(M& receiver, Op op) {
  // op takes the receiver as an rvalue; the checks that follow require the moved-from modifier to
  // hold neither a context nor elements.
  auto result = op(std::move(receiver));
  EXPECT_EQ(receiver.modifier_context(), nullptr);
  EXPECT_EQ(receiver.ElementCount(), 0u);
  return result;
}

// The text form writes a NaN bound as null; the NaN itself is checked on
// the decoded range below.
const char kHeight20Range[] =
    R"({"max":{"height":20.0,"width":null},"min":{"height":20.0,"width":null}})";

TEST(ModifierChainTest, EachOperationAddsItsElement) {
  struct Case {
    const char* name;
    std::function<std::vector<Dumped>()> build;
    std::vector<Dumped> expected;
  };
  const std::vector<Case> cases = {
      {"row Height",
       [] {
         klui::RowModifier m;
         // Height alone gives a size element with flags 1 whose width bounds are NaN, which the
         // text form writes as null.
         return Dump(Apply(m, [](klui::RowModifier&& r) { return std::move(r).Height(20); }));
       },
       {{"size", "", kHeight20Range, 1}}},
      {"image component Size",
       [] {
         klui::component::ImageModifier m;
         // Size with one argument sets both width and height bounds to 40.
         return Dump(Apply(m, [](auto&& r) { return std::move(r).Size(40); }));
       },
       {{"size", "", R"({"max":{"height":40.0,"width":40.0},"min":{"height":40.0,"width":40.0}})",
         1}}},
      {"plain image Size",
       [] {
         klui::ImageModifier m;
         // With two arguments the first is the width and the second the height: 8 wide, 16 tall.
         return Dump(Apply(m, [](auto&& r) { return std::move(r).Size(8, 16); }));
       },
       {{"size", "", R"({"max":{"height":16.0,"width":8.0},"min":{"height":16.0,"width":8.0}})",
         1}}},
      {"row Padding",
       [] {
         klui::RowModifier m;
         // The first argument lands on start and the third on end; with the others 0 the dump
         // cannot tell top from bottom.
         return Dump(Apply(m, [](auto&& r) { return std::move(r).Padding(12, 0, 18, 0); }));
       },
       {{"padding", "", R"({"bottom":0.0,"end":18.0,"start":12.0,"top":0.0})", 0}}},
      {"column PaddingStart",
       [] {
         klui::ColumnModifier m;
         return Dump(Apply(m, [](auto&& r) { return std::move(r).PaddingStart(12); }));
       },
       {{"padding", "", R"({"bottom":0.0,"end":0.0,"start":12.0,"top":0.0})", 0}}},
      {"text PaddingEnd",
       [] {
         klui::TextModifier m;
         return Dump(Apply(m, [](auto&& r) { return std::move(r).PaddingEnd(2); }));
       },
       {{"padding", "", R"({"bottom":0.0,"end":2.0,"start":0.0,"top":0.0})", 0}}},
      {"box-child Background",
       [] {
         klui::BoxChildModifier m;
         return Dump(Apply(m, [](auto&& r) {
           // The colour is stored as its unsigned value: 0xFF112233 is 4279312947.
           return std::move(r).Background(klui::Color(0xFF112233));
         }));
       },
       {{"background", "", R"({"color":4279312947})", 0}}},
      {"column WrapContent",
       [] {
         klui::ColumnModifier m;
         return Dump(Apply(m, [](auto&& r) {
           // WrapContent stores two values, dumped as 0.0 and false, and sets flags 1.
           return std::move(r).WrapContent(klui::Alignment::CenterVertically(), false);
         }));
       },
       {{"wrap_content", "", "0.0 | false", 1}}},
      {"text MaxLines and Overflow",
       [] {
         klui::TextModifier m;
         // MaxLines called twice appends two elements; a later property of the same name does not
         // replace the earlier one.
         auto once = Apply(m, [](auto&& r) { return std::move(r).MaxLines(1u); });
         auto twice = Apply(once, [](auto&& r) { return std::move(r).MaxLines(1u); });
         return Dump(Apply(twice, [](auto&& r) {
           // kEllipsis dumps as 1.
           return std::move(r).Overflow(klui::TextOverflow::kEllipsis);
         }));
       },
       {{"property", "max_lines", "1", 0},
        {"property", "max_lines", "1", 0},
        {"property", "overflow", "1", 0}}},
      {"button CursorShape and Semantics",
       [] {
         klui::InteractionViewModifier m;
         auto cursor = Apply(m, [](auto&& r) {
           // kPointingHand dumps as 13.
           return std::move(r).CursorShape(klui::CursorShape::kPointingHand);
         });
         return Dump(Apply(cursor, [](auto&& r) {
           // Semantics puts its name in the element's name and dumps the string value quoted.
           return std::move(r).Semantics("tag_name", KLObservableObject(Variant("close")),
                                         klui::SemanticsPropertyMergePolicy::kReplace);
         }));
       },
       {{"property", "cursor_shape", "13", 0}, {"semantics", "tag_name", "\"close\"", 0}}},
      {"library operations as properties",
       [] {
         klui::ImageModifier image;
         auto scaled = Apply(image, [](auto&& r) {
           return std::move(r).ContentScale(klui::ContentScale::kCrop);
         });
         auto filtered = Apply(scaled, [](auto&& r) {
           // The filter colour 0xFF000001 dumps as 4278190081.
           return std::move(r).ColorFilter(klui::Color(0xFF000001));
         });
         klui::RowChildModifier child;
         // Weight and MeasurePriority go on a separate row-child chain, dumped after the image
         // chain so all four land in one vector.
         auto weighted = Apply(child, [](auto&& r) { return std::move(r).Weight(1.0); });
         auto prioritised =
             Apply(weighted, [](auto&& r) { return std::move(r).MeasurePriority(2); });
         std::vector<Dumped> all = Dump(filtered);
         for (const Dumped& d : Dump(prioritised)) all.push_back(d);
         return all;
       },
       {{"property", "content_scale", "1", 0},
        {"property", "color_filter", "4278190081", 0},
        {"property", "weight", "1.0", 0},
        {"property", "measure_priority", "2", 0}}},
  };
  // Each builder runs its own chain; the name identifies a failing case.
  for (const Case& c : cases) EXPECT_EQ(c.build(), c.expected) << c.name;
}

TEST(ModifierChainTest, HeightLeavesTheWidthBoundsFree) {
  klui::TextModifier m;
  klui::TextModifier sized = std::move(m).Height(20);
  const KLClosedRange<KLDSize> range =
      KLValueCodec<KLClosedRange<KLDSize>>::Read(sized.ElementAt(0)->values()[0].value());
  EXPECT_TRUE(std::isnan(range.min.width));
  EXPECT_TRUE(std::isnan(range.max.width));
  EXPECT_EQ(range.min.height, 20.0);
  EXPECT_EQ(range.max.height, 20.0);
  EXPECT_EQ(sized.ElementAt(0)->flags(), 1);
}

TEST(ModifierChainTest, BoxHoldsFillNegotiationAndClipInCallOrder) {
  // Chaining on a temporary appends in call order: fill, size negotiation, then clip.
  klui::BoxModifier box = klui::BoxModifier()
                              .Fill(klui::KLFill{0, 1.0})
                              .SizeNegotiation(2)
                              .Clip(klui::Shape::RoundedRectShape(8));
  ASSERT_EQ(box.ElementCount(), 3u);
  EXPECT_EQ(Dump(box)[0], (Dumped{"fill", "", R"({"fraction":1.0,"kind":0})", 0}));
  EXPECT_EQ(Dump(box)[1], (Dumped{"size_negotiation", "", "2", 0}));
  const ModifierElement* clip = box.ElementAt(2);
  // Clip becomes a simple-layer element rather than a property, with flags 0x1800.
  EXPECT_EQ(clip->kind(), ModifierElement::Kind::kSimpleLayer);
  EXPECT_EQ(clip->flags(), 0x1800);
  // Apart from shape and clip, the layer record holds neutral values: scale and alpha 1,
  // translations and rotations 0, pivot at the centre 0.5.
  const klui::RenderLayerProperties record =
      klui::RenderLayerProperties::From(clip->values()[0].value());
  EXPECT_EQ((std::vector<double>{record.scale_x, record.scale_y, record.alpha,
                                 record.translation_x, record.translation_y, record.rotation_x,
                                 record.rotation_y, record.rotation_z, record.pivot_x,
                                 record.pivot_y}),
            (std::vector<double>{1, 1, 1, 0, 0, 0, 0, 0, 0.5, 0.5}));
  EXPECT_EQ(record.shape, klui::Shape::RoundedRectShape(8));
  EXPECT_TRUE(record.clip);
  EXPECT_EQ(record.compositing_strategy, 0);
  // The shadow colour is 0xFF000000 even though no shadow was asked for.
  EXPECT_EQ(record.shadow_color, 0xFF000000u);
}

TEST(ModifierChainTest, ClipAndBackgroundFollowTheirSources) {
  auto color = std::make_shared<framework::MutableObservable>(Variant(0xFF000001u));
  klui::BoxChildModifier child = klui::BoxChildModifier().Background(
      KLValue<klui::Color>(std::weak_ptr<framework::MutableObservable>(color)));
  // The source is set after the modifier is built, and decoding the element afterwards gives the
  // new colour, so the element follows its source.
  color->Set(Variant(0xFF000002u));
  const klui::Background background =
      klui::Background::From(child.ElementAt(0)->values()[0].value());
  EXPECT_EQ(background.color(), klui::Color(0xFF000002));
  // Only a colour was given; shape, border and brush stay unset.
  EXPECT_FALSE(background.shape().has_value());
  EXPECT_FALSE(background.border().has_value());
  EXPECT_FALSE(background.brush().has_value());
}

TEST(ModifierChainTest, TextStyleKeepsTheLaterValueAndAddsNoElement) {
  klui::TextModifier text = klui::TextModifier()
                                .Color(klui::Color(0xFF000001))
                                .FontSize(klui::TextUnit{14, 1})
                                .FontWeight(400)
                                .Color(klui::Color(0xFF000002));
  // Text style operations write to the modifier context, not to the chain, and the later Color
  // overwrites the earlier one.
  EXPECT_EQ(text.ElementCount(), 0u);
  klui::ModifierContext* style = text.modifier_context();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->text_color.Get(), klui::Color(0xFF000002));
  // TextUnit{14, 1} reads back as value 14 and unit 1.
  EXPECT_EQ(style->font_size.Get().value, 14.0);
  EXPECT_EQ(style->font_size.Get().unit, 1);
  EXPECT_EQ(style->font_weight.Get().weight, 400);
  klui::TextModifier fresh;
  // A fresh modifier already has a context, with its text colour empty.
  EXPECT_TRUE(fresh.modifier_context()->text_color.IsEmpty());
}

TEST(ModifierChainTest, ThenAppendsAnElementOrAWholeChainAfterItsOwn) {
  klui::component::ImageModifier sized = klui::component::ImageModifier().Height(64);
  // Then with a single element appends it after the size element from Height.
  klui::component::ImageModifier image = std::move(sized).Then(new klui::SemanticsModifierElement(
      "tag_name", KLObservableObject(Variant("icon")), klui::SemanticsPropertyMergePolicy::kReplace));
  klui::ImageModifier plain =
      klui::ImageModifier().Fill(klui::KLFill{2, 1.0}).ContentScale(klui::ContentScale::kCrop);
  // Then with a whole chain appends the plain ImageModifier's elements after the component chain's
  // own.
  klui::component::ImageModifier merged = std::move(image).Then(std::move(plain));
  // Every consumed modifier, the argument of Then included, is left with no elements.
  EXPECT_EQ(sized.ElementCount(), 0u);
  EXPECT_EQ(plain.ElementCount(), 0u);
  EXPECT_EQ(image.ElementCount(), 0u);
  std::vector<std::string> kinds;
  for (const Dumped& d : Dump(merged)) kinds.push_back(d.kind + ":" + d.name);
  EXPECT_EQ(kinds, (std::vector<std::string>{"size:", "semantics:tag_name", "fill:",
                                             "property:content_scale"}));
}

TEST(ModifierChainTest, AConsumedModifierUsedAgainStartsAnEmptyChain) {
  klui::RowModifier row;
  klui::RowModifier next = std::move(row).Height(20);
  // row was consumed by Height; used again it starts an empty chain, so again holds only the
  // padding element and next is unaffected.
  klui::RowModifier again = std::move(row).PaddingStart(4);
  EXPECT_EQ(next.ElementCount(), 1u);
  EXPECT_EQ(again.ElementCount(), 1u);
  klui::ModifierBase base;
  // Then with a null element adds nothing.
  base.Then(static_cast<klui::ModifierElement*>(nullptr));
  EXPECT_EQ(base.ElementCount(), 0u);
}

}  // namespace
