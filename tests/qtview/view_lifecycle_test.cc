// Building, activating, binding and disposing a Qt view.
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QWidget>

#include "host/qtkit/qtkit_control.h"
#include "host/testing/fake_host.h"
#include "klui/observable.h"
#include "qtkit/qt_image_view.h"
#include "tests/qtview/probe_views.h"

namespace qtview_test {
namespace {

// Message each refused build of a disposed view reports and logs; in debug builds the death test
// matches the abort output against it.
constexpr char kReuse[] = "not support reuse view, please check";

// The navigator-context flag sits inside the "navigator_params" map, yet the top-level build test
// reads it back from the activation parameters, so activation receives that inner map.
std::unique_ptr<Variant> NavigatorContextParams() {
  Variant nav;
  nav.Set("__is_navigator_context__", true);
  auto params = std::make_unique<Variant>();
  params->Set("navigator_params", nav);
  return params;
}

// Build places the frame in the given widget, and a second Build on the same view reuses the frame
// instead of creating another.
TEST(ViewBuildTest, BuildCreatesTheFrameOnceInTheGivenWidget) {
  QWidget container;
  auto view = std::make_shared<ProbeView>();
  auto params = std::make_unique<Variant>();
  params->Set("key", "value");
  // The final false tells Build not to activate; the params map reaches frame creation, where
  // seen_params records it.
  EXPECT_TRUE(view->Build({}, &container, std::move(params), false));
  EXPECT_EQ(view->create_frame_calls, 1);
  EXPECT_EQ(view->create_frame_parent, &container);
  EXPECT_EQ(view->seen_params.GetString("key"), "value");
  ASSERT_NE(view->frame(), nullptr);
  EXPECT_EQ(view->frame()->parentWidget(), &container);
  EXPECT_EQ(view->parent_frame(), &container);
  EXPECT_FALSE(view->IsNativeView());
  // Never activated when asked not to.
  EXPECT_EQ(view->activation_count(), 0u);
  EXPECT_EQ(view->on_activate_calls, 0);

  // Kept so the test can show that the second Build, even with null params, returns true, skips
  // CreateFrame and keeps the same frame.
  QWidget* first = view->frame();
  EXPECT_TRUE(view->Build({}, &container, nullptr, false));
  EXPECT_EQ(view->create_frame_calls, 1);
  EXPECT_EQ(view->frame(), first);
}

// Without a widget the frame gets a null parent, so it is top-level, and the true flag activates
// once with the navigator parameters.
TEST(ViewBuildTest, BuildWithoutFrameMakesATopLevelFrame) {
  auto view = std::make_shared<ProbeView>();
  EXPECT_TRUE(view->Build({}, NavigatorContextParams(), true));
  EXPECT_EQ(view->create_frame_parent, nullptr);
  EXPECT_EQ(view->parent_frame(), nullptr);
  EXPECT_EQ(view->activation_count(), 1u);
  EXPECT_EQ(view->last_activation_params().GetBoolean("__is_navigator_context__"),
            true);
  // No parent widget owns a top-level frame, so it is destroyed by hand.
  view->DestroyFrame();
  EXPECT_EQ(view->frame(), nullptr);
}

// Each case drives one of the four BuildAndActivate overloads: raw pointer or unique_ptr, with
// view params present or absent.
TEST(ViewBuildTest, BuildAndActivateActivatesOnceWithTheViewParams) {
  Variant view_params;
  view_params.Set("tab", 2);
  Variant wrapped;
  wrapped.Set("view_params", view_params);
  struct Case {
    const char* name;
    std::function<bool(ProbeView&, QWidget*)> build;
    bool had_params;
    // Expected activation params: the view params wrapped under "view_params" when given, an empty
    // Variant otherwise.
    Variant params;
  };
  const Case cases[] = {
      {"pointer, present",
       [&](ProbeView& v, QWidget* c) {
         return v.BuildAndActivate({}, c, NavigatorContextParams(), &view_params);
       },
       true, wrapped},
      {"pointer, absent",
       [](ProbeView& v, QWidget* c) {
         return v.BuildAndActivate({}, c, NavigatorContextParams(), nullptr);
       },
       false, Variant()},
      {"owned, present",
       [&](ProbeView& v, QWidget* c) {
         return v.BuildAndActivate({}, c, NavigatorContextParams(),
                                   std::make_unique<Variant>(view_params));
       },
       true, wrapped},
      {"owned, absent",
       [](ProbeView& v, QWidget* c) {
         return v.BuildAndActivate({}, c, NavigatorContextParams(),
                                   std::unique_ptr<Variant>());
       },
       false, Variant()},
  };
  // A fresh container and view per case keep one case's activation counts out of the next;
  // SCOPED_TRACE names the failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget container;
    auto view = std::make_shared<ProbeView>();
    EXPECT_TRUE(c.build(*view, &container));
    EXPECT_EQ(view->create_frame_parent, &container);
    EXPECT_EQ(view->activation_count(), 1u);
    EXPECT_EQ(view->on_activate_calls, 1);
    EXPECT_EQ(view->last_activation_had_params(), c.had_params);
    EXPECT_EQ(view->last_activation_params(), c.params);
  }
}

TEST(ViewBuildTest, ADisposedViewIsNeverBuiltAgain) {
  host::testing::FakeHost host;
  QWidget container;
  auto view = std::make_shared<ProbeView>();
  // Built through a shared_ptr, so the view is findable by address until Dispose removes it.
  view->Build({}, &container, nullptr, true);
  const uint64_t address = host::qtkit::ViewAddress(view.get());
  EXPECT_EQ(AppBaseView::FindLiveView(address), view);
  view->Dispose();
  EXPECT_TRUE(view->Disposed());
  EXPECT_EQ(AppBaseView::FindLiveView(address), nullptr);
#ifdef NDEBUG
  auto fresh = std::make_shared<ProbeView>();
  // Disposed before any build, so every build entry point must return false and leave no frame, no
  // activation and no address registration.
  fresh->Dispose();
  EXPECT_FALSE(fresh->Build({}, &container, nullptr, true));
  EXPECT_FALSE(fresh->BuildAndActivate({}, &container, nullptr, nullptr));
  EXPECT_FALSE(fresh->BuildFromParams({}, NavigatorContextParams()));
  EXPECT_EQ(fresh->create_frame_calls, 0);
  EXPECT_EQ(fresh->activation_count(), 0u);
  EXPECT_EQ(fresh->frame(), nullptr);
  EXPECT_EQ(AppBaseView::FindLiveView(host::qtkit::ViewAddress(fresh.get())),
            nullptr);
  // One report per refused call gives three identical entries, and the host log also holds the
  // message.
  EXPECT_EQ(host::qtkit::MisuseReports(),
            (std::vector<std::string>{kReuse, kReuse, kReuse}));
  EXPECT_TRUE(host.HasLog(1, kReuse));
#else
  // Rebuilding the view disposed above must abort.
  EXPECT_DEATH(view->Build({}, &container, nullptr, true), kReuse);
#endif
}

// Dispose deactivates an active view before disposing it, and the second Dispose changes nothing,
// so each hook runs exactly once.
TEST(ViewLifecycleTest, HostDeactivatesAndDisposesOnce) {
  QWidget container;
  auto view = std::make_shared<ProbeView>();
  view->Build({}, &container, nullptr, true);
  EXPECT_TRUE(view->active());
  view->Dispose();
  view->Dispose();
  EXPECT_FALSE(view->active());
  EXPECT_EQ(view->on_deactivate_calls, 1);
  EXPECT_EQ(view->on_dispose_calls, 1);
  // Disposing leaves the frame to the widget that holds it.
  EXPECT_NE(view->frame(), nullptr);
}

// A stack-allocated view is never found by address. A shared one is found while it lives and drops
// out once its last owner lets go.
TEST(ViewLifecycleTest, OnlySharedViewsCanBeFoundByAddress) {
  QWidget container;
  ProbeView unshared;
  unshared.Build({}, &container, nullptr, false);
  EXPECT_EQ(AppBaseView::FindLiveView(host::qtkit::ViewAddress(&unshared)),
            nullptr);
  auto shared = std::make_shared<ProbeView>();
  shared->Build({}, &container, nullptr, false);
  const uint64_t address = host::qtkit::ViewAddress(shared.get());
  EXPECT_EQ(AppBaseView::FindLiveView(address), shared);
  // Resetting the only owner destroys the view, so a lookup by the saved address must give nullptr
  // rather than a dangling view.
  shared.reset();
  EXPECT_EQ(AppBaseView::FindLiveView(address), nullptr);
}

TEST(ViewLifecycleTest, ClosingAModuleDropsItsLiveViewsAndKeepsTheHostsOwn) {
  host::testing::FakeHost host;
  QWidget container;
  // This program stands for the module: the probe view is its class, the
  // image view the host kit's.
  static const int kInThisProgram = 0;
  auto module_view = std::make_shared<ProbeView>();
  module_view->Build({}, &container, nullptr, true);
  auto host_view = std::make_shared<QtImageView>(10, 10);
  host_view->Build({}, &container, nullptr, true);
  const uint64_t module_address = host::qtkit::ViewAddress(module_view.get());
  const uint64_t host_address = host::qtkit::ViewAddress(host_view.get());

  // Only the probe view belongs to the module, so the count is 1. The image view stays findable,
  // and the dropped view is reported and logged by its class name.
  EXPECT_EQ(host::qtkit::ForgetModuleViews(&kInThisProgram), 1u);
  EXPECT_EQ(AppBaseView::FindLiveView(module_address), nullptr);
  EXPECT_EQ(AppBaseView::FindLiveView(host_address), host_view);
  const std::string report =
      "view still alive at its module's unload: qtview_test::ProbeView";
  EXPECT_EQ(host::qtkit::MisuseReports(), std::vector<std::string>{report});
  EXPECT_TRUE(host.HasLog(1, report));
}

// Records the listeners a view binds.
class RecordingViewModel : public framework::StatefulViewModel {
 public:
  // Records each callback and its options, then forwards to the base so the real binding still
  // happens and the test can also invoke the callbacks directly.
  void BindStateful(StateCallback callback, int options) override {
    stateful.push_back(callback);
    options_seen.push_back(options);
    StatefulViewModel::BindStateful(std::move(callback), options);
  }
  void BindStateless(StateCallback callback, int options) override {
    stateless.push_back(callback);
    options_seen.push_back(options);
    StatefulViewModel::BindStateless(std::move(callback), options);
  }
  std::vector<StateCallback> stateful;
  std::vector<StateCallback> stateless;
  std::vector<int> options_seen;
};

// AttachViewModel binds one stateful and one stateless listener, both with options 0, then passes
// the model to the view's own binding hook, which bound_ex records.
TEST(ViewModelBindingTest, BindsBothListenersThenTheViewsOwnBinding) {
  auto view = std::make_shared<ProbeView>();
  auto vm = std::make_shared<RecordingViewModel>();
  view->AttachViewModel(vm);
  EXPECT_EQ(view->view_model(), vm.get());
  ASSERT_EQ(vm->stateful.size(), 1u);
  ASSERT_EQ(vm->stateless.size(), 1u);
  EXPECT_EQ(vm->options_seen, (std::vector<int>{0, 0}));
  EXPECT_EQ(view->bound_ex,
            (std::vector<framework::StatefulViewModel*>{vm.get()}));

  Variant message;
  message.Set("state", 3);
  message.Set("data", "on");
  // Three messages are sent: one with state and data, one with state only, and a null one. Null
  // yields state 0 with no data, so the listener copes with a null message.
  vm->stateful[0](&message, nullptr);
  Variant no_data;
  no_data.Set("state", 4);
  vm->stateful[0](&no_data, nullptr);
  vm->stateful[0](nullptr, nullptr);
  ASSERT_EQ(view->states.size(), 3u);
  EXPECT_EQ(view->states[0].state, 3);
  EXPECT_TRUE(view->states[0].has_data);
  EXPECT_EQ(view->states[0].data, Variant("on"));
  EXPECT_EQ(view->states[1].state, 4);
  EXPECT_FALSE(view->states[1].has_data);
  EXPECT_EQ(view->states[2].state, 0);
  EXPECT_FALSE(view->states[2].has_data);

  Variant payload;
  payload.Set("prop", 9);
  // The stateless payload reaches the view unchanged.
  vm->stateless[0](&payload, nullptr);
  EXPECT_EQ(view->stateless, (std::vector<Variant>{payload}));
}

// With the base view model, SetState alone reaches the view's listener, with no callback called by
// hand.
TEST(ViewModelBindingTest, StatesOfTheFrameworkReachTheView) {
  auto view = std::make_shared<ProbeView>();
  auto vm = std::make_shared<framework::StatefulViewModel>();
  view->AttachViewModel(std::shared_ptr<framework::StatefulViewModel>(vm));
  vm->SetState(7, klui::KLObservableObject(Variant("x")));
  ASSERT_EQ(view->states.size(), 1u);
  EXPECT_EQ(view->states[0].state, 7);
  EXPECT_EQ(view->states[0].data, Variant("x"));
}

// A null model is not bound, but the view's own binding hook still runs, with nullptr.
TEST(ViewModelBindingTest, ANullViewModelStillReachesTheViewsBinding) {
  auto view = std::make_shared<ProbeView>();
  view->AttachViewModel(nullptr);
  EXPECT_EQ(view->view_model(), nullptr);
  EXPECT_EQ(view->bound_ex,
            (std::vector<framework::StatefulViewModel*>{nullptr}));
}

// The view dies at the end of the block while the model keeps its listeners. Calling them
// afterwards must leave the freed view untouched, and the test passes by not crashing.
TEST(ViewModelBindingTest, ListenersOfADestroyedViewDoNothing) {
  auto vm = std::make_shared<RecordingViewModel>();
  {
    auto view = std::make_shared<ProbeView>();
    view->AttachViewModel(vm);
  }
  ASSERT_EQ(vm->stateful.size(), 1u);
  Variant message;
  message.Set("state", 1);
  vm->stateful[0](&message, nullptr);
  vm->stateless[0](&message, nullptr);
}

}  // namespace
}  // namespace qtview_test
