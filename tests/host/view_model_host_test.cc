// What the host sees of the view models it builds and how it drives them:
// bindings, published outputs, actions by serial, lifecycle transitions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/view_model/view_model.h"
#include "host/framework/view_model_control.h"
#include "klui/observable.h"

namespace {

using base::variant::Variant;
using framework::ViewLifecycle;
using host::ViewModelOutput;

class ProbeViewModel : public framework::StatefulViewModel {
 public:
  void HandleAction(int action, const Variant* args) override {
    actions.push_back({action, args ? *args : Variant("<none>")});
  }
  void LifecycleStateChanged(ViewLifecycle from, ViewLifecycle to) override {
    transitions.emplace_back(static_cast<int>(from), static_cast<int>(to));
  }
  void PublishState(int id, std::shared_ptr<framework::MutableObservable> o) {
    SetState(id, klui::KLObservableObject(o));
  }

  std::vector<std::pair<int, Variant>> actions;
  std::vector<std::pair<int, int>> transitions;
};

// A copy of one ViewModelOutput, kept so it outlives the observer callback.
struct Recorded {
  ViewModelOutput::Kind kind;
  int serial;
  int id;
  bool has_value;
  Variant value;
};

// Stays registered as an observer for its whole lifetime. The destructor removes it by the id that
// AddViewModelObserver returned, so the callback that captures this is gone before the recorder
// is.
class Recorder {
 public:
  Recorder() {
    id_ = host::AddViewModelObserver([this](const ViewModelOutput& o) {
      seen.push_back({o.kind, o.serial, o.id, o.has_value, o.value});
    });
  }
  ~Recorder() { host::RemoveViewModelObserver(id_); }
  std::vector<Recorded> seen;

 private:
  int id_;
};

TEST(ViewModelBindingTest, BindingDeliversAValueThePropertyAlreadyHolds) {
  ProbeViewModel vm;
  vm.SetPropValue(7, Variant("published before the view came"));
  std::vector<std::string> seen;
  // notify_now is false, yet the value already set arrives at once.
  vm.BindProp(7, [&](const Variant* v, const Variant*) {
    seen.push_back(v->AsString());
  }, /*notify_now=*/false);
  vm.SetPropValue(7, Variant("later"));
  EXPECT_EQ(seen, (std::vector<std::string>{"published before the view came",
                                            "later"}));
}

TEST(ViewModelBindingTest, BindingAnEmptyPropertyWaitsForItsFirstValue) {
  ProbeViewModel vm;
  int calls = 0;
  // Nothing has been set yet, so with notify_now false nothing arrives until the first value.
  vm.BindProp(7, [&](const Variant*, const Variant*) { ++calls; }, false);
  EXPECT_EQ(calls, 0);
  // Asked for, the current value comes even when there is none.
  bool got_null = false;
  // With notify_now true, the callback gets a non-null pointer to a null Variant.
  vm.BindProp(7, [&](const Variant* v, const Variant*) {
    got_null = v && v->IsNull();
  }, /*notify_now=*/true);
  EXPECT_TRUE(got_null);
  vm.SetPropValue(7, Variant(1));
  EXPECT_EQ(calls, 1);
}

TEST(ViewModelObserverTest, SeesPropsStatesAndActionsOfEachViewModelBySerial) {
  Recorder recorder;
  auto first = std::make_shared<ProbeViewModel>();
  auto second = std::make_shared<ProbeViewModel>();
  const int a = host::ViewModelSerial(first.get());
  const int b = host::ViewModelSerial(second.get());
  // Serials are non-zero and distinct for each view model.
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_NE(a, b);

  first->SetPropValue(0x8b5c7, Variant("toast"));
  auto state = std::make_shared<framework::MutableObservable>(Variant(false));
  second->PublishState(3, state);
  state->Set(Variant(true));
  Variant payload = Variant::EmptyMap();
  payload.Set("type", 2);
  first->Handle(0x65488, &payload);
  second->Handle(9, nullptr);

  // Five outputs arrive in call order: the prop, the state at SetState and again at its change,
  // the action with its map argument, and the argument-less action, marked by has_value false.
  ASSERT_EQ(recorder.seen.size(), 5u);
  const auto& s = recorder.seen;
  EXPECT_EQ(s[0].kind, ViewModelOutput::Kind::kProp);
  EXPECT_EQ(s[0].serial, a);
  EXPECT_EQ(s[0].id, 0x8b5c7);
  EXPECT_EQ(s[0].value, Variant("toast"));
  // A state is seen when it is set and at every change of its observable.
  EXPECT_EQ(s[1].kind, ViewModelOutput::Kind::kState);
  EXPECT_EQ(s[1].serial, b);
  EXPECT_EQ(s[1].value, Variant(false));
  EXPECT_EQ(s[2].kind, ViewModelOutput::Kind::kState);
  EXPECT_EQ(s[2].value, Variant(true));
  EXPECT_EQ(s[3].kind, ViewModelOutput::Kind::kAction);
  EXPECT_EQ(s[3].serial, a);
  EXPECT_EQ(s[3].id, 0x65488);
  EXPECT_EQ(s[3].value.GetInt32("type"), 2);
  EXPECT_EQ(s[4].kind, ViewModelOutput::Kind::kAction);
  EXPECT_FALSE(s[4].has_value);
}

TEST(ViewModelObserverTest, SeveralObserversWatchAndEachCanLeave) {
  auto vm = std::make_shared<ProbeViewModel>();
  auto second = std::make_unique<Recorder>();
  Recorder first;
  vm->SetPropValue(1, Variant(1));
  // The second recorder leaves between the two sets, and the first still sees both.
  second.reset();
  vm->SetPropValue(1, Variant(2));
  EXPECT_EQ(first.seen.size(), 2u);
}

TEST(ViewActionTest, ReachesTheViewModelAsItsViewWouldAndNotOneThatIsGone) {
  auto vm = std::make_shared<ProbeViewModel>();
  const int serial = host::ViewModelSerial(vm.get());
  EXPECT_EQ(host::FindViewModel(serial), vm.get());

  Variant payload = Variant::EmptyMap();
  payload.Set("type", 1);
  // An empty string means the action was delivered. It reaches HandleAction with the same
  // argument, including a null one.
  EXPECT_EQ(host::SendViewAction(serial, 0x36cdd, &payload), "");
  EXPECT_EQ(host::SendViewAction(serial, 0x41536, nullptr), "");
  ASSERT_EQ(vm->actions.size(), 2u);
  EXPECT_EQ(vm->actions[0].first, 0x36cdd);
  EXPECT_EQ(vm->actions[0].second.GetInt32("type"), 1);
  EXPECT_EQ(vm->actions[1].second, Variant("<none>"));

  vm.reset();
  EXPECT_EQ(host::FindViewModel(serial), nullptr);
  // Once the view model is destroyed, its serial finds nothing and the error names that serial.
  const std::string error = host::SendViewAction(serial, 1, nullptr);
  EXPECT_NE(error.find("no view model with serial " + std::to_string(serial)),
            std::string::npos)
      << error;
  // A new view model never takes an old serial.
  ProbeViewModel later;
  EXPECT_GT(host::ViewModelSerial(&later), serial);
}

// The view model as the container leaves it after showing.
void Attach(ProbeViewModel& vm) {
  // Views are passed as nullptr. After created to attached is reported, the transitions are
  // cleared so tests see only what follows.
  vm.OnViewCreated(nullptr);
  vm.OnViewAttached(nullptr);
  host::NotifyViewLifecycle(&vm, ViewLifecycle::kCreated,
                            ViewLifecycle::kAttached);
  vm.transitions.clear();
}

TEST(ViewLifecycleReportTest, TransitionsOfAnAttachedViewModelReachIt) {
  ProbeViewModel vm;
  Attach(vm);
  for (ViewLifecycle to :
       {ViewLifecycle::kHidden, ViewLifecycle::kShownAgain,
        ViewLifecycle::kBackground, ViewLifecycle::kHidden,
        ViewLifecycle::kShownAgain}) {
    EXPECT_EQ(host::ReportViewLifecycle(&vm, to), "");
  }
  // As integers: attached is 1, hidden 2, background 3 and shown again 5. Shown again may follow
  // hidden or background.
  EXPECT_EQ(vm.transitions, (std::vector<std::pair<int, int>>{
                                {1, 2}, {2, 5}, {5, 3}, {3, 2}, {2, 5}}));
  EXPECT_EQ(vm.lifecycle(), ViewLifecycle::kShownAgain);
}

TEST(ViewLifecycleReportTest, RefusedTransitionsSayWhyAndReachNothing) {
  struct Case {
    const char* name;
    bool attach;
    ViewLifecycle to;
    const char* error_part;
  };
  // Each refusal returns a message holding the reason, leaves the lifecycle unchanged and delivers
  // no transition. The cases are: before attach, shown again straight after attach, the created,
  // attached and detached states that come with show and hide, and a value that is no state.
  const Case cases[] = {
      {"before attach", false, ViewLifecycle::kHidden, "not attached"},
      {"shown again after attached", true, ViewLifecycle::kShownAgain,
       "follows only 2 (hidden) or 3"},
      {"created is the host's", true, ViewLifecycle::kCreated,
       "come with show and hide"},
      {"attached is the host's", true, ViewLifecycle::kAttached,
       "come with show and hide"},
      {"detached is the host's", true, ViewLifecycle::kDetached,
       "come with show and hide"},
      {"a number of no state", true, static_cast<ViewLifecycle>(9),
       "9 (unknown)"},
  };
  for (const Case& c : cases) {
    ProbeViewModel vm;
    if (c.attach) Attach(vm);
    const ViewLifecycle before = vm.lifecycle();
    const std::string error = host::ReportViewLifecycle(&vm, c.to);
    EXPECT_NE(error.find(c.error_part), std::string::npos)
        << c.name << ": " << error;
    EXPECT_TRUE(vm.transitions.empty()) << c.name;
    EXPECT_EQ(vm.lifecycle(), before) << c.name;
  }

  ProbeViewModel twice;
  Attach(twice);
  EXPECT_EQ(host::ReportViewLifecycle(&twice, ViewLifecycle::kHidden), "");
  // Reporting hidden twice is refused as already being in that state.
  EXPECT_NE(host::ReportViewLifecycle(&twice, ViewLifecycle::kHidden)
                .find("already"),
            std::string::npos);
  // After detaching, the lifecycle is 4 (detached), which counts as not attached.
  twice.OnViewDetached();
  EXPECT_NE(host::ReportViewLifecycle(&twice, ViewLifecycle::kShownAgain)
                .find("not attached (lifecycle 4 (detached))"),
            std::string::npos);
  // A null view model yields an error message.
  EXPECT_NE(host::ReportViewLifecycle(nullptr, ViewLifecycle::kHidden), "");
}

}  // namespace
