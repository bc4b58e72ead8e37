// Derived values over the one observable core: they follow their sources,
// are recomputed when a source is set and only then, end their
// subscriptions with themselves, and stay sound when subscribers change
// values during a delivery or a followed source goes away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/observable/mutable_observable.h"
#include "host/klui/constant_observable.h"
#include "klui/values.h"

namespace {

using base::variant::Variant;
using framework::MutableObservable;

std::shared_ptr<MutableObservable> Source(Variant initial) {
  return std::make_shared<MutableObservable>(std::move(initial));
}

// Counts the notifications an observable sends, for as long as it lives.
struct NotificationCounter {
  explicit NotificationCounter(const KLObservableObject& watched) : node(watched.observable()) {
    node->AddObserver([this](const Variant* value, const Variant*) {
      seen.push_back(value ? *value : Variant());
    });
  }
  std::shared_ptr<MutableObservable> node;
  std::vector<Variant> seen;
};

TEST(DerivedValueTest, MapRecomputesOnEverySetOfItsSourceAndOnlyThen) {
  auto source = Source(Variant("#FF000001"));
  int runs = 0;
  // The map runs once when it is built, on the source's current text, so runs is already 1 before
  // anything is set.
  KLValue<klui::Color> color = KLValue<std::string>(std::weak_ptr<MutableObservable>(source))
                                   .Map<klui::Color>(
                                       [&runs](const std::string& text) {
                                         ++runs;
                                         // Text that does not parse gives the fallback Color(0),
                                         // which the third Set relies on.
                                         return klui::Color::Parse(text, klui::Color(0));
                                       },
                                       0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(color.Get(), klui::Color(0xFF000001));
  (void)color.Get();
  EXPECT_EQ(runs, 1);  // reads never recompute
  NotificationCounter counter(color.observable());
  source->Set(Variant("#FF000001"));  // set, though equal
  // Every Set of the source recomputes, even one storing an equal value, but the derived value
  // notifies only when its computed colour differs.
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(counter.seen.empty());  // its own value did not change
  source->Set(Variant("not a colour"));
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(color.Get(), klui::Color(0));
  // The unparsable text moves the colour from 0xFF000001 to 0, so exactly one notification
  // arrives.
  EXPECT_EQ(counter.seen.size(), 1u);
}

TEST(DerivedValueTest, FieldFollowsOneMemberOfAMap) {
  auto source = Source(Variant());
  KLValue<Variant> whole{std::weak_ptr<MutableObservable>(source)};
  KLValue<Variant> copy = whole;
  // Field consumes its receiver, which is why a copy is taken first to derive a second member;
  // both receivers are empty afterwards.
  KLValue<std::string> title = std::move(whole).Field<std::string>(5, "title");
  KLValue<bool> shown = std::move(copy).Field<bool>(5, "shown");
  EXPECT_TRUE(whole.IsEmpty());
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(title.Get(), "");  // no map yet: neutral
  EXPECT_FALSE(shown.Get());
  Variant banner;
  banner.Set("title", "Hello");
  banner.Set("shown", true);
  source->Set(std::move(banner));
  EXPECT_EQ(title.Get(), "Hello");
  EXPECT_TRUE(shown.Get());
  source->Set(Variant(42));  // not a map: members are missing
  EXPECT_EQ(title.Get(), "");
  EXPECT_FALSE(shown.Get());
  // Field over a constant that is not a map, with a null member name, yields a null value.
  EXPECT_TRUE(KLValue<Variant>(KLObservableObject(Variant("x"))).Field<bool>(3, nullptr).observable()
                  .value().IsNull());
}

TEST(DerivedValueTest, ZipGivesInputsInArgumentOrderAndFollowsEach) {
  auto dark = Source(Variant(false));
  auto data = Source(Variant());
  std::vector<std::string> calls;
  KLValue<std::string> resolved = KLOperators::Zip<std::string, bool, Variant>(
      KLValue<bool>(std::weak_ptr<MutableObservable>(dark)),
      KLValue<Variant>(std::weak_ptr<MutableObservable>(data)),
      [&calls](const bool& is_dark, const Variant& banner) {
        calls.push_back(is_dark ? "dark" : "light");
        // The default is what a banner without the key gives, including the initial null Variant,
        // which is why the first read is the default.
        return banner.GetString(is_dark ? "c_dark" : "c", "#00000000");
      },
      0);
  EXPECT_EQ(resolved.Get(), "#00000000");
  Variant banner;
  banner.Set("c", "#FF000001");
  banner.Set("c_dark", "#FF000002");
  data->Set(std::move(banner));
  EXPECT_EQ(resolved.Get(), "#FF000001");
  dark->Set(Variant(true));
  EXPECT_EQ(resolved.Get(), "#FF000002");
  // Three calls: one at construction, one when data is set, one when dark is set, each with the
  // inputs in argument order.
  EXPECT_EQ(calls, (std::vector<std::string>{"light", "light", "dark"}));
}

TEST(DerivedValueTest, FlatMapSwitchesToThePickedValueAndFollowsIt) {
  auto id = Source(Variant(1u));
  auto first = Source(Variant("one"));
  auto second = Source(Variant("two"));
  KLValue<std::string> picked =
      KLValue<klui::DrawableResId>(std::weak_ptr<MutableObservable>(id))
          .FlatMap<std::string>(
              [&](const klui::DrawableResId& res) {
                // The function returns a value that follows one of the two sources; FlatMap then
                // follows that value as well as the id.
                return KLValue<std::string>(
                    std::weak_ptr<MutableObservable>(res.id == 1 ? first : second));
              },
              0);
  EXPECT_EQ(picked.Get(), "one");
  first->Set(Variant("uno"));
  EXPECT_EQ(picked.Get(), "uno");
  // Picking 2 switches picked to second, reads "two" and drops its observer on first.
  id->Set(Variant(2u));
  EXPECT_EQ(picked.Get(), "two");
  EXPECT_EQ(first->ObserverCount(), 0u);  // the old pick is no longer followed
  first->Set(Variant("ignored"));
  EXPECT_EQ(picked.Get(), "two");
  second.reset();  // the followed pick goes away: its last value stands
  EXPECT_EQ(picked.Get(), "two");
}

TEST(DerivedValueTest, SubscriptionsEndWithTheirOwner) {
  auto source = Source(Variant(1));
  {
    // doubled is moved into the zip, so inside the block the source has two observers: the map
    // behind doubled and the zip's first input.
    KLValue<int> doubled = KLValue<int>(std::weak_ptr<MutableObservable>(source))
                               .Map<int>([](const int& v) { return v * 2; }, 0);
    KLValue<Variant> zipped = KLOperators::Zip<Variant, int, int>(
        KLValue<int>(std::weak_ptr<MutableObservable>(source)), std::move(doubled),
        [](const int& a, const int& b) { return Variant(a + b); }, 0);
    EXPECT_EQ(source->ObserverCount(), 2u);
    source->Set(Variant(2));
    // With the source at 2: a is 2, doubled is 4, and the zip gives 2 + 4 = 6.
    EXPECT_EQ(zipped.Get().AsInt32(), 6);
  }
  // Leaving the block destroys zipped and the doubled node it was given, which removes both
  // observers.
  EXPECT_EQ(source->ObserverCount(), 0u);
  source->Set(Variant(3));  // nobody left to call
}

TEST(DerivedValueTest, KeepsItsLastValueWhenAFollowedSourceGoesAway) {
  auto first = Source(Variant(1));
  auto second = Source(Variant(10));
  KLValue<int> sum = KLOperators::Zip<int, int, int>(
      KLValue<int>(std::weak_ptr<MutableObservable>(first)),
      KLValue<int>(std::weak_ptr<MutableObservable>(second)),
      [](const int& a, const int& b) { return a + b; }, 0);
  // 2 from first plus 10 from second gives 12.
  first->Set(Variant(2));
  EXPECT_EQ(sum.Get(), 12);
  // Resetting the only strong reference destroys first; sum keeps 12 rather than falling back to a
  // default.
  first.reset();
  EXPECT_EQ(sum.Get(), 12);
  second->Set(Variant(20));  // the gone source counts with its last value
  EXPECT_EQ(sum.Get(), 22);
}

TEST(DerivedValueTest, OwnedSourcesLiveAsLongAsTheDerivedValue) {
  auto source = Source(Variant(5));
  // An owned node that follows a live source: the derived value holds it.
  KLValue<int> owned =
      KLValue<int>(std::weak_ptr<MutableObservable>(source)).Map<int>([](const int& v) { return v; }, 0);
  KLValue<int> mapped = owned.Map<int>([](const int& v) { return v + 1; }, 0);
  // A weak watch on the intermediate node, so the test can see when it is destroyed.
  std::weak_ptr<MutableObservable> node = owned.observable().observable();
  // Emptying owned does not free the node while mapped depends on it: 7 goes through the identity
  // map and then +1 to give 8.
  owned = KLValue<int>();
  EXPECT_FALSE(node.expired());
  source->Set(Variant(7));
  EXPECT_EQ(mapped.Get(), 8);
  mapped = KLValue<int>();
  // With its last dependent gone, the intermediate node goes too.
  EXPECT_TRUE(node.expired());
}

// Nothing sets a constant: what is derived from constants alone is computed
// once, is a constant itself and keeps no source; one live source among
// them makes a node that follows it.
TEST(DerivedValueTest, ValuesDerivedFromConstantsAloneAreConstants) {
  int runs = 0;
  KLValue<int> two(2);
  // A weak watch on the constant's node; zipping constants alone lets it go, as checked below.
  std::weak_ptr<MutableObservable> constant_node = two.observable().observable();
  KLValue<int> sum = KLOperators::Zip<int, int, int>(
      std::move(two), KLValue<int>(3),
      [&runs](const int& x, const int& y) {
        ++runs;
        return x + y;
      },
      0);
  KLValue<std::string> text =
      sum.Map<std::string>([](const int& v) { return std::to_string(v); }, 0);
  EXPECT_EQ(sum.Get(), 5);
  EXPECT_EQ(text.Get(), "5");
  // One run only, since nothing can set a constant after the single computation.
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(klui::IsConstant(sum.observable()));
  EXPECT_TRUE(klui::IsConstant(text.observable()));
  EXPECT_TRUE(constant_node.expired());

  KLValue<Variant> map(Variant::EmptyMap());
  // Field over a constant map is a constant even when the member is missing.
  EXPECT_TRUE(klui::IsConstant(std::move(map).Field<int>(1, "a").observable()));

  auto live = Source(Variant(1));
  KLValue<int> ten(10);
  // A strong reference keeps the constant node alive so its observer count can still be read after
  // the move.
  const std::shared_ptr<MutableObservable> ten_node = ten.observable().observable();
  KLValue<int> mixed = KLOperators::Zip<int, int, int>(
      std::move(ten), KLValue<int>(std::weak_ptr<MutableObservable>(live)),
      [](const int& x, const int& y) { return x + y; }, 0);
  EXPECT_FALSE(klui::IsConstant(mixed.observable()));
  live->Set(Variant(4));
  // 10 from the constant plus 4 from the live source gives 14.
  EXPECT_EQ(mixed.Get(), 14);
  // Only the live source is listened to.
  EXPECT_EQ(ten_node->ObserverCount(), 0u);
  EXPECT_EQ(live->ObserverCount(), 1u);
  // Neither a followed source nor an empty value is a constant.
  EXPECT_FALSE(klui::IsConstant(KLValue<int>(std::weak_ptr<MutableObservable>(live)).observable()));
  EXPECT_FALSE(klui::IsConstant(KLValue<int>().observable()));
}

TEST(DerivedValueTest, ZipOverSourcesSetDuringItsFunctionEndsOnTheLatestValues) {
  auto a = Source(Variant(0));
  auto b = Source(Variant(0));
  int runs = 0;
  KLValue<int> sum = KLOperators::Zip<int, int, int>(
      KLValue<int>(std::weak_ptr<MutableObservable>(a)),
      KLValue<int>(std::weak_ptr<MutableObservable>(b)),
      [&](const int& x, const int& y) {
        ++runs;
        if (x == 1 && y == 0) b->Set(Variant(5));  // a source changes inside delivery
        return x + y;
      },
      0);
  NotificationCounter counter(sum.observable());
  a->Set(Variant(1));
  EXPECT_EQ(sum.Get(), 6);
  EXPECT_EQ(counter.seen, std::vector<Variant>{Variant(6)});  // never the stale 1
  // Three runs: (0, 0) at construction, (1, 0) which sets b, then (1, 5); the intermediate sum 1
  // is never published.
  EXPECT_EQ(runs, 3);
}

TEST(DerivedValueTest, AFunctionThatAlwaysSetsItsSourceStopsAfterBoundedPasses) {
  auto a = Source(Variant(0));
  int runs = 0;
  KLValue<int> echo = KLValue<int>(std::weak_ptr<MutableObservable>(a))
                          .Map<int>(
                              [&](const int& v) {
                                ++runs;
                                // Each run sets the source to v + 1, which would trigger the map
                                // again; the test only bounds the runs between 2 and 16.
                                a->Set(Variant(v + 1));
                                return v;
                              },
                              0);
  EXPECT_GT(runs, 1);
  EXPECT_LE(runs, 16);
  // Whatever pass ends it, the stored value is the last run's input, one less than what that run
  // set.
  EXPECT_EQ(echo.Get(), a->Get().AsInt32() - 1);
}

TEST(DerivedValueTest, SubscriberSettingAnotherValueDuringDeliveryKeepsEveryoneCurrent) {
  auto theme = Source(Variant(false));
  auto other = Source(Variant(0));
  KLValue<bool> light = KLValue<bool>(std::weak_ptr<MutableObservable>(theme))
                            .Map<bool>([](const bool& dark) { return !dark; }, 0);
  KLValue<int> follower = KLValue<int>(std::weak_ptr<MutableObservable>(other))
                              .Map<int>([](const int& v) { return v * 10; }, 0);
  // This observer on the derived light node sets another source while light is still delivering
  // its change.
  light.observable().observable()->AddObserver(
      [&](const Variant* value, const Variant*) { other->Set(Variant(value->AsBoolean() ? 1 : 2)); });
  // theme true makes light false, the observer sets other to 2, and follower recomputes to 20;
  // both must be current after this one Set.
  theme->Set(Variant(true));
  EXPECT_FALSE(light.Get());
  EXPECT_EQ(follower.Get(), 20);
}

TEST(MutableObservableTest, AValueSetDuringDeliveryReachesLaterObserversLast) {
  auto source = Source(Variant(0));
  std::vector<int> second_saw;
  source->AddObserver([&](const Variant* value, const Variant*) {
    // While 1 is being delivered, the first observer sets 2; the second observer then sees only 2,
    // never 1.
    if (value->AsInt32() == 1) source->Set(Variant(2));
  });
  source->AddObserver(
      [&](const Variant* value, const Variant*) { second_saw.push_back(value->AsInt32()); });
  source->Set(Variant(1));
  EXPECT_EQ(second_saw, std::vector<int>{2});
}

TEST(MutableObservableTest, AnObserverMayDestroyTheObservableItWatches) {
  auto source = Source(Variant(0));
  int later_calls = 0;
  source->AddObserver([&](const Variant*, const Variant*) { source.reset(); });
  source->AddObserver([&](const Variant*, const Variant*) { ++later_calls; });
  std::shared_ptr<MutableObservable> keep_until_set = source;
  MutableObservable* raw = keep_until_set.get();
  // From here source is the only owner, so the first observer's reset destroys the observable in
  // the middle of its own delivery; Set is reached through a raw pointer.
  keep_until_set.reset();
  raw->Set(Variant(1));
  EXPECT_EQ(source, nullptr);
  // The second observer is not called once its observable has been destroyed.
  EXPECT_EQ(later_calls, 0);
}

TEST(DerivedValueTest, CopiesFollowTheSameSourceInContextsOfTheirOwn) {
  auto source = Source(Variant("a"));
  KLValue<Variant> original{std::weak_ptr<MutableObservable>(source)};
  KLValue<Variant> copy = original;
  // A copy gets its own context while following the same source.
  EXPECT_NE(copy.context(), original.context());
  source->Set(Variant("b"));
  EXPECT_EQ(original.Get(), Variant("b"));
  EXPECT_EQ(copy.Get(), Variant("b"));
  KLValue<Variant> moved = std::move(original);
  // Moving leaves the moved-from value empty, as the consuming operations do.
  EXPECT_TRUE(original.IsEmpty());
  EXPECT_EQ(moved.Get(), Variant("b"));
}

TEST(DerivedValueTest, AStateValueIsFollowedWithoutBeingKeptAlive) {
  auto state = std::make_shared<KLMutableValue<bool>>(false);
  // KLMutableValue is a MutableObservable, and building a KLValue from its shared_ptr does not
  // keep it alive: resetting the test's pointer expires it.
  KLValue<bool> not_dark = KLValue<bool>(state).Map<bool>([](const bool& d) { return !d; }, 0);
  EXPECT_TRUE(not_dark.Get());
  state->SetIfNotEqual(Variant(true));
  EXPECT_FALSE(not_dark.Get());
  std::weak_ptr<MutableObservable> watch = state;
  state.reset();
  EXPECT_TRUE(watch.expired());
  // With the state gone, not_dark keeps its last value, false.
  EXPECT_FALSE(not_dark.Get());
}

}  // namespace
