// Views that record what the view chain does to them.
#ifndef TESTS_QTVIEW_PROBE_VIEWS_H_
#define TESTS_QTVIEW_PROBE_VIEWS_H_

#include <memory>
#include <vector>

#include <QWidget>

#include "base/variant/variant.h"
#include "qtkit/app_qt_view.h"

namespace qtview_test {

using base::variant::Variant;

// Records each call the view chain makes on it: lifecycle calls as counters, arguments as copies,
// so a test can check them after the chain is done; all counters start at zero and all vectors
// start empty.
class ProbeView : public AppQTView {
 public:
  // One OnStateUpdated call; has_data tells a null data pointer apart from a present but empty
  // Variant, which data alone cannot do.
  struct State {
    int state;
    bool has_data;
    Variant data;
  };

  // Returns a new child of parent; the parent widget owns it. params is copied, so the test still
  // sees what was passed after the call returns.
  QWidget* CreateFrame(QWidget* parent, Variant* params) override {
    ++create_frame_calls;
    create_frame_parent = parent;
    had_params = params != nullptr;
    seen_params = params ? *params : Variant();
    return new QWidget(parent);
  }
  void OnActivate() override { ++on_activate_calls; }
  void OnDeactivate() override { ++on_deactivate_calls; }
  void OnDispose() override { ++on_dispose_calls; }
  void OnViewModelBoundEx(framework::StatefulViewModel* vm) override {
    bound_ex.push_back(vm);
  }
  void OnStateUpdated(int state, const Variant* data) override {
    states.push_back({state, data != nullptr, data ? *data : Variant()});
  }
  void OnStatelessUpdated(const Variant* data) override {
    // A null pointer is recorded as the string "<null>", so it shows up as distinct from an empty
    // Variant.
    stateless.push_back(data ? *data : Variant("<null>"));
  }

  int create_frame_calls = 0;
  QWidget* create_frame_parent = nullptr;
  bool had_params = false;
  Variant seen_params;
  int on_activate_calls = 0;
  int on_deactivate_calls = 0;
  int on_dispose_calls = 0;
  std::vector<framework::StatefulViewModel*> bound_ex;
  std::vector<State> states;
  std::vector<Variant> stateless;
};

// A view of the chain that draws no widgets, but is findable like one.
class NonUIView : public AppBaseView {
 public:
  void DestroyFrame() override {}
  void SetVisible(bool) override {}
  // Build succeeds at once. The parent, the params and the flag are dropped, and registering as a
  // live view is its only effect.
  bool Build(std::weak_ptr<AppBaseView>, std::unique_ptr<Variant>,
             bool) override {
    RegisterLiveView();
    return true;
  }
  bool BuildFromParams(std::weak_ptr<AppBaseView> parent,
                       std::unique_ptr<Variant> params) override {
    // Forwards with the flag set to true, which Build ignores.
    return Build(std::move(parent), std::move(params), true);
  }
};

}  // namespace qtview_test

#endif  // TESTS_QTVIEW_PROBE_VIEWS_H_
