// The banner's bindings to its view model and environment: typed values
// that follow a property, a state or one member of a property, what they do
// once the view model is gone, and drawables from the host's resources.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "advertisements/home_banner/home_banner_bindings.h"
#include "framework/view_model/view_model.h"
#include "klui/resources.h"
#include "klui/view.h"
#include "klui/values.h"
#include "klui/view_model_handle.h"

namespace advertisements {
namespace {

using base::variant::Variant;

// Property and state ids used by the tests; kState + 1 serves as a second state id in the first
// test.
constexpr int kProp = 0xfcbda;
constexpr int kState = 0x33539;

class RecordingViewModel : public framework::StatefulViewModel {
 public:
  // Records each action id in arrival order, so a test can check which actions reached the view
  // model through a handle.
  void HandleAction(int action, const Variant*) override { actions.push_back(action); }
  std::vector<int> actions;
};

// Builds the map-shaped banner whose "title", "content" and "old" keys Field and ViewModelField
// read by name.
Variant Banner(const std::string& title, const std::string& content, bool old) {
  Variant banner;
  banner.Set("title", title);
  banner.Set("content", content);
  banner.Set("old", old);
  return banner;
}

TEST(HomeBannerBindingsTest, PropFollowsThePropertyAsEachType) {
  auto vm = std::make_shared<RecordingViewModel>();
  const KLViewModel handle(vm);
  KLValue<Variant> whole = ViewModelProp<Variant>(handle, kProp);
  // ViewModelProp is used with state ids as well as property ids, each read as its own type.
  KLValue<std::string> text = ViewModelProp<std::string>(handle, kState);
  KLValue<bool> flag = ViewModelProp<bool>(handle, kState + 1);
  // Before anything is set, each type reads its neutral value: a null Variant, an empty string and
  // false.
  EXPECT_TRUE(whole.Get().IsNull());
  EXPECT_EQ(text.Get(), "");
  EXPECT_FALSE(flag.Get());
  vm->SetPropValue(kProp, Banner("t", "c", false));
  vm->SetState(kState, KLObservableObject(Variant("#FF000001")));
  vm->SetState(kState + 1, KLObservableObject(Variant(true)));
  EXPECT_EQ(whole.Get().GetString("title"), "t");
  // A state set after the value was read is a new observable; the value
  // keeps the one it was given, as the library does.
  EXPECT_EQ(ViewModelProp<std::string>(handle, kState).Get(), "#FF000001");
  EXPECT_TRUE(ViewModelProp<bool>(handle, kState + 1).Get());
}

TEST(HomeBannerBindingsTest, StateChangesReachADerivedValueWithoutACopy) {
  auto vm = std::make_shared<RecordingViewModel>();
  auto is_dark = framework::StatefulViewModel::CreateState(false);
  // The state holds a derived observable that negates is_dark, so it reads true while is_dark is
  // false.
  vm->SetState(kState, KLValue<bool>(is_dark).Map<bool>([](const bool& d) { return !d; }, 0)
                           .TakeObservable());
  KLValue<klui::Color> light = ViewModelProp<bool>(KLViewModel(vm), kState)
                                   .Map<klui::Color>(
                                       [](const bool& l) {
                                         return klui::Color(l ? 0xFFFFFFFFu : 0xFF000000u);
                                       },
                                       0);
  // is_dark is false, so the state reads true and the colour is white.
  EXPECT_EQ(light.Get(), klui::Color(0xFFFFFFFF));
  // Only the source is changed: is_dark becomes true, the state reads false and light turns black
  // on the next Get, without reading the prop again.
  is_dark->SetIfNotEqual(Variant(true));
  EXPECT_EQ(light.Get(), klui::Color(0xFF000000));
}

TEST(HomeBannerBindingsTest, WithoutAViewModelThePropIsEmptyForGood) {
  auto vm = std::make_shared<RecordingViewModel>();
  const KLViewModel gone(vm);
  // The handle was made while the view model lived, but the prop is read only after the last
  // strong reference is dropped.
  vm.reset();
  KLValue<Variant> value = ViewModelProp<Variant>(gone, kProp);
  EXPECT_TRUE(value.Get().IsNull());
  // A default-constructed handle has no view model at all and gives the same neutral values.
  EXPECT_TRUE(ViewModelProp<Variant>(KLViewModel(), kProp).Get().IsNull());
  EXPECT_EQ(ViewModelProp<std::string>(KLViewModel(), kState).Get(), "");
}

TEST(HomeBannerBindingsTest, TheBindingNeverKeepsTheViewModelAlive) {
  auto vm = std::make_shared<RecordingViewModel>();
  std::weak_ptr<framework::ViewModel> watch = vm;
  // The derived title is the only binding kept alive past vm.reset(), yet watch expires below.
  KLValue<std::string> title = std::move(ViewModelProp<Variant>(KLViewModel(vm), kProp))
                                   .Field<std::string>(5, "title");
  vm->SetPropValue(kProp, Banner("first", "", false));
  vm.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(title.Get(), "first");  // a derived value keeps its last value
  // A handle rebuilt from the expired weak pointer still accepts Handle calls.
  KLViewModel handle{watch};
  handle.Handle(7, nullptr);  // an action on a gone view model does nothing
}

TEST(HomeBannerBindingsTest, TwoCopiesEachConsumedByFieldFollowTheOneProperty) {
  auto vm = std::make_shared<RecordingViewModel>();
  KLValue<Variant> row = ViewModelProp<Variant>(KLViewModel(vm), kProp);
  KLValue<Variant> first_copy = row;
  KLValue<Variant> second_copy = row;
  KLValue<std::string> content = std::move(first_copy).Field<std::string>(7, "content");
  KLValue<std::string> title = std::move(second_copy).Field<std::string>(5, "title");
  // Field on an rvalue consumes the copy, leaving it empty; the two fields still follow the one
  // property through their own copies.
  EXPECT_TRUE(first_copy.IsEmpty());
  EXPECT_TRUE(second_copy.IsEmpty());
  vm->SetPropValue(kProp, Banner("A", "a", false));
  EXPECT_EQ(content.Get(), "a");
  EXPECT_EQ(title.Get(), "A");
  vm->SetPropValue(kProp, Banner("B", "b", false));
  EXPECT_EQ(content.Get(), "b");
  EXPECT_EQ(title.Get(), "B");
  // The original row, never consumed, sees the same latest value.
  EXPECT_EQ(row.Get().GetString("title"), "B");
}

TEST(HomeBannerBindingsTest, FieldReadsTheViewModelOfTheWidgetBeingBuilt) {
  auto vm = std::make_shared<RecordingViewModel>();
  KLValue<bool> old;
  KLValue<std::string> missing;
  {
    // Inside this block the scope makes vm the view model that ViewModelField and KLGetVM find;
    // the values taken here stay bound to it after the block ends.
    klui::ViewModelScope scope{KLViewModel(vm)};
    old = ViewModelField<bool>(kProp, "old");
    missing = ViewModelField<std::string>(kProp, 7, "nothing");
    KLGetVM().Handle(3, nullptr);
  }
  // The action sent through KLGetVM inside the scope reached the recording view model.
  EXPECT_EQ(vm->actions, std::vector<int>{3});
  EXPECT_FALSE(old.Get());
  vm->SetPropValue(kProp, Banner("t", "c", true));
  EXPECT_TRUE(old.Get());
  // A key the banner lacks reads as an empty string.
  EXPECT_EQ(missing.Get(), "");
  // Outside any build there is no view model: neutral for good.
  KLValue<bool> outside = ViewModelField<bool>(kProp, "old");
  EXPECT_FALSE(outside.Get());
}

class ColourResources : public klui::Resources {
 public:
  KLValue<klui::Drawable> GetDrawable(uint32_t id) override {
    asked.push_back(id);
    // Records every id it is asked for and returns a drawable whose source is the id written in
    // decimal.
    return KLValue<klui::Drawable>(klui::Drawable::FromSource(":/res/" + std::to_string(id)));
  }
  std::vector<uint32_t> asked;
};

TEST(HomeBannerBindingsTest, ResourcesAreFoundUnderTheirTypeNameInTheEnvironment) {
  EXPECT_STREQ(kResourcesEnvironmentKey, "N4klui9ResourcesE");
  // The key must equal the typeid name of klui::Resources, so both spellings are pinned together.
  EXPECT_STREQ(kResourcesEnvironmentKey, typeid(klui::Resources).name());
  auto resources = std::make_shared<ColourResources>();
  klui::View root;
  root.EnvironmentSet(kResourcesEnvironmentKey, resources);
  klui::View child(&root);
  // Only root holds the entry: with true the lookup from child reaches it, with false it finds
  // nothing.
  EXPECT_EQ(EnvironmentResources(&child, true), resources);
  EXPECT_EQ(EnvironmentResources(&child, false), nullptr);
  EXPECT_EQ(EnvironmentResources(nullptr, true), nullptr);
  EXPECT_EQ(resources.use_count(), 2);  // root's entry and ours
}

TEST(HomeBannerBindingsTest, DrawableComesFromTheResourcesOfTheViewBeingBuilt) {
  auto resources = std::make_shared<ColourResources>();
  klui::View root;
  root.EnvironmentSet(kResourcesEnvironmentKey, resources);
  klui::View child(&root);
  {
    // The scope makes child the current view, so DrawableFromResource finds the resources through
    // child's ancestor.
    klui::Scope<klui::View> scope(&child);
    // std::to_string writes 0x8f010001 in decimal, giving 2399207425.
    EXPECT_EQ(DrawableFromResource(0x8f010001u).Get().source(), ":/res/2399207425");
  }
  EXPECT_EQ(resources->asked, std::vector<uint32_t>{0x8f010001u});
  EXPECT_EQ(resources.use_count(), 2);  // no reference kept after the call
  // With no current view there are no resources, so the drawable is empty; below, a current view
  // without an entry gives the same.
  EXPECT_TRUE(DrawableFromResource(1).Get().IsEmpty());  // no view, no resources
  klui::View bare;
  klui::Scope<klui::View> scope(&bare);
  EXPECT_TRUE(DrawableFromResource(1).Get().IsEmpty());
}

TEST(HomeBannerBindingsTest, CloseIconFollowsButtonStateThroughFlatMap) {
  auto resources = std::make_shared<ColourResources>();
  klui::View view;
  view.EnvironmentSet(kResourcesEnvironmentKey, resources);
  klui::Scope<klui::View> scope(&view);
  auto state = std::make_shared<framework::MutableObservable>(Variant(0LL));
  KLValue<klui::Drawable> icon =
      KLValue<klui::ButtonState>(std::weak_ptr<framework::MutableObservable>(state))
          .Map<klui::DrawableResId>(
              [](const klui::ButtonState& s) {
                // kNormal maps to id 2 and any other state to id 1.
                return klui::DrawableResId(s == klui::ButtonState::kNormal ? 2u : 1u);
              },
              0)
          .FlatMap<klui::Drawable>(
              [](const klui::DrawableResId& id) { return DrawableFromResource(id.id); }, 0);
  // The initial state 0 reads as kNormal, so id 2 is looked up.
  EXPECT_EQ(icon.Get().source(), ":/res/2");
  state->Set(Variant(1LL));
  EXPECT_EQ(icon.Get().source(), ":/res/1");
  state->Set(Variant(2LL));  // same resource: looked up again, same picture
  EXPECT_EQ(icon.Get().source(), ":/res/1");
  // Each id appears once, in order: 2 for the first read and 1 after the first change.
  EXPECT_EQ(resources->asked, (std::vector<uint32_t>{2, 1}));
}

}  // namespace
}  // namespace advertisements
