// The declarative tree: what the builders emit and where, KLIf content that
// follows its condition (built again when it turns, never while the tree is
// being built), and the layout rules the library's views keep.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/observable/mutable_observable.h"
#include "framework/view_model/view_model.h"
#include "host/klui/button_view.h"
#include "host/klui/conditional_view.h"
#include "host/klui/layout.h"
#include "host/klui/view_inspector.h"
#include "klui/builders.h"
#include "klui/values.h"

namespace {

using base::variant::Variant;
using klui::View;
using klui::ViewKind;

// Each builder call in these tests gets an environment object made from a null pointer.
KLEnvironmentObject Env() { return KLEnvironmentObject(nullptr); }

// The flag is shared so a test can Set it after the build, while views follow it only through the
// weak pointer Follow hands out.
std::shared_ptr<framework::MutableObservable> Flag(bool value) {
  return std::make_shared<framework::MutableObservable>(Variant(value));
}

// A KLValue over a weak pointer is live: the view built from it listens to the flag. A KLValue
// built from a plain value is a constant. The test keeps the shared_ptr, so the flag outlives the
// tree.
KLValue<bool> Follow(const std::shared_ptr<framework::MutableObservable>& flag) {
  return KLValue<bool>(std::weak_ptr<framework::MutableObservable>(flag));
}

// Wrapped as the semantics value "tag_name", this string is what TaggedNodes and FindByTag match
// on.
KLObservableObject Tag(const char* tag) { return KLObservableObject(Variant(tag)); }

// Builds `content` as a widget under a root of its own.
std::unique_ptr<View> Build(std::function<void()> content, KLViewModel view_model = {}) {
  // The root is a bare widget view with no parent, and the built widget becomes its child. That is
  // why an inspected tree starts with two kWidget nodes.
  auto root = std::make_unique<View>(ViewKind::kWidget, nullptr);
  KLStatefulExtensionWidget(klui::WidgetContext(root.get(), std::move(view_model)),
                            std::move(content), Env());
  return root;
}

// Tags come back in the order TaggedNodes yields them, so a comparison checks both which tagged
// views exist and their order.
std::vector<std::string> Tags(const View* root) {
  std::vector<std::string> tags;
  for (const klui::InspectedNode& node : klui::TaggedNodes(root)) tags.push_back(node.tag);
  return tags;
}

// A text showing `tag` and tagged with it. kReplace makes the tag set here the one the view
// carries.
void TaggedText(const char* tag) {
  KLText(KLValue<std::string>(std::string(tag)),
         klui::TextModifier().Semantics("tag_name", Tag(tag),
                                        klui::SemanticsPropertyMergePolicy::kReplace),
         Env());
}

TEST(ViewTreeTest, BuildersEmitIntoTheViewBeingBuiltInOrder) {
  std::unique_ptr<View> root = Build([] {
    KLBox(klui::BoxModifier(), [] { TaggedText("a"); TaggedText("b"); }, Env());
    KLSpacer(klui::SpacerModifier(), Env());
  });
  // InspectTree yields parents before their children, in build order: root, built widget, box, its
  // two texts, then the spacer emitted after the box.
  const std::vector<klui::InspectedNode> nodes = klui::InspectTree(root.get());
  std::vector<ViewKind> kinds;
  for (const auto& node : nodes) kinds.push_back(node.kind);
  EXPECT_EQ(kinds, (std::vector<ViewKind>{ViewKind::kWidget, ViewKind::kWidget, ViewKind::kBox,
                                          ViewKind::kText, ViewKind::kText, ViewKind::kSpacer}));
  EXPECT_EQ(Tags(root.get()), (std::vector<std::string>{"a", "b"}));
  // Outside a build nothing is emitted, and nothing breaks.
  TaggedText("stray");
  // This content must never run without a build in progress; ADD_FAILURE records it if it does.
  KLBox(klui::BoxModifier(), [] { ADD_FAILURE() << "content ran outside a build"; }, Env());
  // An unchanged node count shows the stray calls added nothing to the tree, and the box was not
  // attached anywhere.
  EXPECT_EQ(klui::InspectTree(root.get()).size(), nodes.size());
}

// A constant never changes: a view listens to its live values only, and
// follows them.
TEST(ViewTreeTest, AViewListensToItsLiveValuesOnly) {
  auto live = std::make_shared<framework::MutableObservable>(Variant(std::string("a")));
  KLValue<std::string> fixed(std::string("fixed"));
  KLValue<klui::TextUnit> size(klui::TextUnit{12.0, 1});
  // The nodes behind the two constants are taken before the values are moved into the builders, so
  // their observer counts can still be read afterwards.
  const std::shared_ptr<framework::MutableObservable> fixed_node = fixed.observable().observable();
  const std::shared_ptr<framework::MutableObservable> size_node = size.observable().observable();
  std::unique_ptr<View> root = Build([&] {
    KLText(std::move(fixed), klui::TextModifier().FontSize(std::move(size)), Env());
    KLText(KLValue<std::string>(std::weak_ptr<framework::MutableObservable>(live)),
           klui::TextModifier(), Env());
  });
  // Constants get no observer, while the live value gets exactly one, from the text that shows it.
  EXPECT_EQ(fixed_node->ObserverCount(), 0u);
  EXPECT_EQ(size_node->ObserverCount(), 0u);
  EXPECT_EQ(live->ObserverCount(), 1u);
  // The texts live under the built widget, not directly under the root.
  const View* widget = root->children().front().get();
  ASSERT_EQ(widget->children().size(), 2u);
  EXPECT_EQ(widget->children()[0]->Property("text").AsStr(), "fixed");
  live->Set(Variant(std::string("b")));
  EXPECT_EQ(widget->children()[1]->Property("text").AsStr(), "b");
}

TEST(ViewTreeTest, ContentFunctionsSeeTheWidgetsViewModel) {
  auto view_model = std::make_shared<framework::StatefulViewModel>();
  auto flag = Flag(false);
  std::vector<bool> seen;
  std::unique_ptr<View> root = Build(
      [&] {
        // While content runs, KLGetVM gives the view model of the widget being built.
        seen.push_back(KLGetVM().LockViewModel() == view_model);
        KLIf(Follow(flag), [&] { seen.push_back(KLGetVM().LockViewModel() == view_model); },
             Env());
      },
      KLViewModel(view_model));
  flag->Set(Variant(true));  // rebuilt outside any build: the handle is restored
  // The first entry comes from the initial build. The second comes from the KLIf content, which is
  // skipped while the flag is false and first built when it turns true after Build has returned.
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  // Once no build is running, no view model is current.
  EXPECT_EQ(KLGetVM().LockViewModel(), nullptr);
}

TEST(ViewTreeTest, IfBuildsTheBranchItsConditionPicksAgainOnEveryTurn) {
  auto flag = Flag(true);
  int then_runs = 0;
  int else_runs = 0;
  std::unique_ptr<View> root = Build([&] {
    KLIf(klui::ConditionalViewModifier(), Follow(flag),
         [&] { ++then_runs; TaggedText("then"); },
         [&] { ++else_runs; TaggedText("else"); }, Env());
  });
  EXPECT_EQ(Tags(root.get()), std::vector<std::string>{"then"});
  // The pointer is kept so a later check can tell a kept view from a rebuilt one.
  const View* first_then = klui::FindByTag(root.get(), "then");
  flag->Set(Variant(true));  // set, not turned: nothing is built again
  EXPECT_EQ(then_runs, 1);
  // The same pointer shows the "then" content was neither rebuilt nor replaced.
  EXPECT_EQ(klui::FindByTag(root.get(), "then"), first_then);
  flag->Set(Variant(false));
  EXPECT_EQ(Tags(root.get()), std::vector<std::string>{"else"});
  flag->Set(Variant(true));
  EXPECT_EQ(Tags(root.get()), std::vector<std::string>{"then"});
  // Two runs of "then": the initial build and the false-to-true turn. The true-to-true Set counted
  // for nothing.
  EXPECT_EQ(then_runs, 2);
  EXPECT_EQ(else_runs, 1);
}

TEST(ViewTreeTest, ConditionTurningWhileTheTreeBuildsWaitsForTheBuildsEnd) {
  auto outer = Flag(true);
  auto inner = Flag(true);
  std::unique_ptr<View> root = Build([&] {
    KLIf(Follow(outer), [&] {
      TaggedText("outer");
      // Turning the outer condition here must not destroy the view being
      // built: the outer content goes once the build is over.
      KLIf(Follow(inner), [&] { outer->Set(Variant(false)); TaggedText("inner"); }, Env());
      TaggedText("after");
    }, Env());
  });
  EXPECT_TRUE(Tags(root.get()).empty());
  // Turning outer back on builds its content again, and the inner content switches it off again.
  outer->Set(Variant(true));
  // Built again, the content turns its condition off again, once more
  // after the build.
  EXPECT_TRUE(Tags(root.get()).empty());
}

TEST(ViewTreeTest, ContentThatKeepsFlippingItsConditionStops) {
  auto flag = Flag(true);
  int runs = 0;
  std::unique_ptr<View> root = Build([&] {
    KLIf(klui::ConditionalViewModifier(), Follow(flag),
         [&] { ++runs; flag->Set(Variant(false)); },
         [&] { ++runs; flag->Set(Variant(true)); }, Env());
  });
  // Each branch flips the flag, so rebuilds chain. The checks require that they happen more than
  // once and that the library cuts the chain off before a hundred runs.
  EXPECT_GT(runs, 1);
  EXPECT_LT(runs, 100);
}

TEST(ViewTreeTest, VisibilityKeepsItsContentAndHidesIt) {
  auto flag = Flag(true);
  std::unique_ptr<View> root =
      Build([&] { KLVisibility(Follow(flag), [] { TaggedText("seen"); }, Env()); });
  const View* text = klui::FindByTag(root.get(), "seen");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->visible());
  flag->Set(Variant(false));
  // The same view survives the flag turning false; only its visibility changes.
  EXPECT_EQ(klui::FindByTag(root.get(), "seen"), text);
  EXPECT_FALSE(text->visible());
}

TEST(ViewTreeTest, ButtonContentFollowsTheStateAndAClickMayDestroyTheButton) {
  auto flag = Flag(true);
  std::vector<int> states;
  auto source = klui::MutableInteractionSource::Create();
  std::unique_ptr<View> root = Build([&] {
    KLIf(Follow(flag), [&] {
      KLButton(klui::InteractionViewModifier().Semantics(
                   "tag_name", Tag("button"), klui::SemanticsPropertyMergePolicy::kReplace),
               [&](KLValue<klui::ButtonState> state) {
                 // Map runs the lambda for each state the button reports, so `states` records
                 // every state the text saw.
                 KLText(state.Map<std::string>([&](const klui::ButtonState& s) {
                   states.push_back(static_cast<int>(s));
                   return std::to_string(static_cast<int>(s));
                 }), klui::TextModifier(), Env());
               },
               [&](View*) { flag->Set(Variant(false)); }, source, Env());
    }, Env());
  });
  source->SetState(klui::ButtonState::kHover);
  source->SetState(klui::ButtonState::kPressed);
  // The initial state followed by the two set through the shared interaction source, as their
  // integer values 0, 1 and 2.
  EXPECT_EQ(states, (std::vector<int>{0, 1, 2}));
  // FindByTag returns a const View. The cast assumes the node tagged "button" is the ButtonView,
  // since the tag is set on the button's own modifier.
  auto* button = static_cast<klui::ButtonView*>(
      const_cast<View*>(klui::FindByTag(root.get(), "button")));
  ASSERT_NE(button, nullptr);
  // The click handler turns the flag off, so the KLIf content, this button included, is taken down
  // from within its own click.
  button->Click();
  EXPECT_EQ(klui::FindByTag(root.get(), "button"), nullptr);
}

// When the tag is missing, a failure is recorded and a rect of -1s comes back, so later checks
// fail instead of dereferencing null.
klui::Rect FrameOf(const View* root, const char* tag) {
  const View* node = klui::FindByTag(root, tag);
  EXPECT_NE(node, nullptr) << tag;
  return node ? node->frame() : klui::Rect{-1, -1, -1, -1};
}

// `what` names the view in each failure message.
void ExpectRect(const klui::Rect& r, double x, double y, double w, double h, const char* what) {
  EXPECT_DOUBLE_EQ(r.x, x) << what;
  EXPECT_DOUBLE_EQ(r.y, y) << what;
  EXPECT_DOUBLE_EQ(r.width, w) << what;
  EXPECT_DOUBLE_EQ(r.height, h) << what;
}

// Equal minimum and maximum pin the spacer to exactly w by h.
klui::SpacerModifier Sized(double w, double h) {
  return klui::SpacerModifier().SizeIn(klui::Dp(w), klui::Dp(h), klui::Dp(w), klui::Dp(h));
}

// A semantics element carrying the tag, for views whose modifier is chained with Then instead of
// setting Semantics itself.
klui::ModifierElement* TagElement(const char* tag) {
  return new klui::SemanticsModifierElement("tag_name", Tag(tag),
                                            klui::SemanticsPropertyMergePolicy::kReplace);
}

TEST(LayoutTest, RowMeasuresByPriorityAndSharesTheRestByWeight) {
  std::unique_ptr<View> root = Build([] {
    // Start(10) puts 10 between neighbours: 30 for four children. The padding takes 5 from each
    // side horizontally, and the row is 40 tall.
    KLRow(klui::Arrangement::Start(klui::Dp(10)), klui::Alignment::CenterVertically(),
          klui::RowModifier().Fill(klui::KLFill{0, 1.0}).Height(klui::Dp(40)).Padding(
              klui::Dp(5), klui::Dp(0), klui::Dp(5), klui::Dp(0)),
          [] {
            // Wants 300 but is measured last, in what the others left.
            KLSpacer(klui::SpacerModifier()
                         .SizeIn(klui::Dp(0), klui::Dp(10), klui::Dp(300), klui::Dp(10))
                         .Then(klui::SpacerModifier()
                                   .SizeIn(klui::Dp(300), klui::Dp(10), klui::Dp(300),
                                           klui::Dp(10)))
                         .Then(TagElement("low"))
                         .Then(klui::RowChildModifier().MeasurePriority(2)),
                     Env());
            // The weighted spacers have no size of their own; their widths come only from the
            // weights.
            KLSpacer(klui::SpacerModifier().Then(TagElement("w1")).Then(
                         klui::RowChildModifier().Weight(1.0)),
                     Env());
            KLSpacer(Sized(60, 20).Then(TagElement("first")).Then(
                         klui::RowChildModifier().MeasurePriority(1)),
                     Env());
            KLSpacer(klui::SpacerModifier().Then(TagElement("w3")).Then(
                         klui::RowChildModifier().Weight(3.0)),
                     Env());
          },
          Env());
  });
  // No height is given; the row's own 40 sets it.
  klui::LayoutTree(root.get(), 400, std::nan(""));
  // 390 inside the padding, 30 of spacing: 60 first, 300 asked by "low"
  // but 300 left, then nothing for the weights.
  ExpectRect(FrameOf(root.get(), "low"), 5, 15, 300, 10, "low");
  // 5 + 300 for "low", then 10 + 0 for "w1" and 10 more, lands "first" at 325. Centring 20 in 40
  // gives y 10.
  ExpectRect(FrameOf(root.get(), "first"), 325, 10, 60, 20, "first");
  // At 600 wide the same priorities leave room for the weights.
  klui::LayoutTree(root.get(), 600, std::nan(""));
  // 590 - 30 - 60 - 300 = 200 for the weights, 1:3.
  ExpectRect(FrameOf(root.get(), "w1"), 315, 20, 50, 0, "w1");
  // "w1" now takes 50, so "first" moves to 315 + 50 + 10 = 375.
  ExpectRect(FrameOf(root.get(), "first"), 375, 10, 60, 20, "first");
  // 375 + 60 + 10 = 445; with its 150 the row ends at 595, inside the 5 of end padding.
  ExpectRect(FrameOf(root.get(), "w3"), 445, 20, 150, 0, "w3");
}

TEST(LayoutTest, NegotiatingBoxTakesWhatItsChildrenFixAndFillersCoverIt) {
  std::unique_ptr<View> root = Build([] {
    // The outer box's height comes from its children, while its width fills the 200 given.
    KLBox(klui::BoxModifier().Fill(klui::KLFill{0, 1.0}).SizeNegotiation(2), [] {
      KLBox(klui::BoxModifier().Then(klui::BoxChildModifier().Fill(klui::KLFill{2, 1.0})), [] {
        klui::component::Image(
            KLValue<std::string>(std::string(":/missing.png")),
            klui::component::ImageModifier().Then(TagElement("cover")).Then(
                klui::ImageModifier().Fill(klui::KLFill{2, 1.0})),
            klui::Drawable::Empty());
      }, Env());
      // The alignment sits on the conditional view's modifier, because that view, not the spacer,
      // is the box's direct child.
      KLIf(klui::ConditionalViewModifier(
               klui::BoxChildModifier().Alignment(klui::Alignment::Center())),
           KLValue<bool>(true),
           [] { KLSpacer(Sized(30, 50).Then(TagElement("centre")), Env()); }, Env());
      KLIf(klui::ConditionalViewModifier(
               klui::BoxChildModifier().Alignment(klui::Alignment::TopEnd())),
           KLValue<bool>(true),
           [] { KLSpacer(Sized(16, 16).Then(TagElement("corner")), Env()); }, Env());
    }, Env());
  });
  klui::LayoutTree(root.get(), 200, std::nan(""));
  // The height is 50, that of the tallest sized child. The 16-high corner does not raise it, and
  // the fillers add nothing.
  ExpectRect(root->frame(), 0, 0, 200, 50, "root");
  ExpectRect(FrameOf(root.get(), "cover"), 0, 0, 200, 50, "cover");
  // Centred: (200 - 30) / 2 = 85 across, and 0 down since the spacer is as tall as the box.
  ExpectRect(FrameOf(root.get(), "centre"), 85, 0, 30, 50, "centre");
  // TopEnd puts the corner against the right edge: 200 - 16 = 184.
  ExpectRect(FrameOf(root.get(), "corner"), 184, 0, 16, 16, "corner");
}

TEST(LayoutTest, ColumnWrapsItsContentAndSitsAtItsAlignment) {
  std::unique_ptr<View> root = Build([] {
    KLRow(klui::Arrangement::Start(klui::Dp(0)), klui::Alignment::CenterVertically(),
          klui::RowModifier().Height(klui::Dp(100)), [] {
            // Weight 1 gives the column the whole 120 of the row. WrapContent then shrinks it to
            // its children and places them by the alignment given.
            KLColumn(klui::ColumnModifier()
                         .WrapContent(klui::Alignment::CenterVertically(), false)
                         .PaddingStart(klui::Dp(4))
                         .Then(klui::RowChildModifier().Weight(1.0)),
                     [] {
                       KLSpacer(Sized(10, 20).Then(TagElement("top")), Env());
                       KLSpacer(Sized(10, 30).Then(TagElement("bottom")), Env());
                     },
                     Env());
          }, Env());
  });
  // The row is 100 tall and its children are 20 + 30 = 50, so centring starts them at (100 - 50) /
  // 2 = 25.
  klui::LayoutTree(root.get(), 120, std::nan(""));
  // x is 4 from PaddingStart; "bottom" follows at 25 + 20 = 45.
  ExpectRect(FrameOf(root.get(), "top"), 4, 25, 10, 20, "top");
  ExpectRect(FrameOf(root.get(), "bottom"), 4, 45, 10, 30, "bottom");
}

}  // namespace
