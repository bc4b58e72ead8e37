// A view drawn with widgets: builds itself from the host's view parameters
// into a frame and follows its view model's states.
#ifndef QTKIT_APP_BASE_UI_VIEW_H_
#define QTKIT_APP_BASE_UI_VIEW_H_

#include <cassert>
#include <memory>
#include <string>
#include <utility>

#include "base/variant/variant.h"
#include "qtkit/app_base_view.h"
#include "qtkit/controller_manager.h"

// The widget-drawn specialisation of the host's view. Binding a view model routes its stateful
// messages to OnStateUpdated and its stateless ones to OnStatelessUpdated. BuildFromParams picks a
// frame and fills "frame" and "parent_frame" from the navigator parameters and the parent, then
// calls the four-argument Build. That Build stores the parent and parameters, refuses a disposed
// view, calls Create and may call Activate. BuildAndActivate builds without activating, then
// activates with the view parameters wrapped under "view_params".
class QWidget;

template <class Widget>
class AppBaseUIView;

template <>
class AppBaseUIView<QWidget> : public AppBaseView {
 public:
  AppBaseUIView() = default;
  ~AppBaseUIView() override = default;

  void OnViewModelBound(framework::StatefulViewModel* view_model) override {
    if (view_model) {
      // The view model may outlive the view; a view owned by the host is
      // only reached while it is alive.
      std::weak_ptr<AppBaseView> weak = weak_from_this();
      // A view not owned by a shared_ptr has an empty weak pointer here, so guarded is false and
      // alive() always answers true; such a view's callbacks are never checked.
      const bool guarded = !weak.expired();
      auto alive = [weak, guarded] { return !guarded || !weak.expired(); };
      view_model->BindStateful(
          [this, alive](const Variant* message, const Variant*) {
            if (!alive()) return;
            // A null message, or one without "state", gives state 0; data is then null or whatever
            // "data" holds.
            const int state = message ? message->GetInt32("state", 0) : 0;
            const Variant* data = message ? message->Get("data") : nullptr;
            OnStateUpdated(state, data);
          },
          0);
      view_model->BindStateless(
          [this, alive](const Variant* data, const Variant*) {
            if (!alive()) return;
            OnStatelessUpdated(data);
          },
          0);
    }
    // Runs for a null view model too, after any bindings.
    OnViewModelBoundEx(view_model);
  }

  bool Build(std::weak_ptr<AppBaseView> parent, std::unique_ptr<Variant> params,
             bool activate) override {
    return Build(std::move(parent), nullptr, std::move(params), activate);
  }

  bool BuildFromParams(std::weak_ptr<AppBaseView> parent,
                       std::unique_ptr<Variant> params) override {
    QWidget* frame = nullptr;
    // Parameters that are not a map skip the navigator step, so only a live UI parent can supply
    // the frame.
    const Variant* nav_in_params =
        params && params->IsMap() ? params->Get("navigator_params") : nullptr;
    if (nav_in_params && nav_in_params->IsMap()) {
      // Read from a copy, so the Set calls on params below leave what is read untouched.
      const Variant nav = *nav_in_params;
      // Held while its frames are read.
      std::shared_ptr<AppBaseView> context_holder;
      AppBaseUIView<QWidget>* context = nullptr;
      if (nav.Has("view_context")) {
        const Variant* raw = nav.Get("raw_view_context");
        const int raw_type = raw && raw->IsMap() ? raw->GetInt32("type", 0) : 0;
        // A raw context of type 2 or 3 is never looked up; the view then has no context.
        if (raw_type != 3 && raw_type != 2) {
          // A stale or unknown address gives null, and so no context.
          context_holder = FindLiveView(nav.GetUint64("view_context", 0));
          if (context_holder) context = context_holder->AsUIView();
        }
      }
      scheme_ = nav.GetString("scheme", "");
      if (context) {
        // Entries already in params win; a context without a parent frame offers its own frame as
        // the parent frame.
        if (!params->Has("frame"))
          params->Set("frame", Variant(static_cast<void*>(context->frame())));
        if (!params->Has("parent_frame")) {
          QWidget* parent_frame = context->parent_frame();
          if (!parent_frame) parent_frame = context->frame();
          params->Set("parent_frame", Variant(static_cast<void*>(parent_frame)));
        }
        frame = context->frame();
      }
      const std::string target = nav.GetString("target_scheme", "");
      // A controller's "get_window" result replaces "parent_frame" even when the context set it;
      // results that are not pointers are ignored.
      if (!target.empty()) {
        target_scheme_ = target;
        ControllerManager* registry = ControllerManager::Instance();
        if (registry && registry->HasUri(target)) {
          std::shared_ptr<framework::Controller> controller =
              registry->IocFind(target);
          if (controller) {
            std::unique_ptr<Variant> window =
                controller->CallHasResult("get_window", nullptr);
            if (window && window->GetType() == Variant::kTypePointer)
              params->Set("parent_frame", Variant(window->AsPointer()));
          }
        }
      }
    }
    // A live UI parent's frame overrides the context's frame; a gone or non-UI parent leaves the
    // earlier choice.
    if (std::shared_ptr<AppBaseView> live_parent = parent.lock()) {
      if (AppBaseUIView<QWidget>* ui_parent = live_parent->AsUIView())
        frame = ui_parent->frame();
    }
    return Build(std::move(parent), frame, std::move(params), true);
  }

  virtual bool Build(std::weak_ptr<AppBaseView> parent, QWidget* frame,
                     std::unique_ptr<Variant> params, bool activate) {
    parent_ = std::move(parent);
    params_ = std::move(params);
    // Parent and parameters are replaced before the check, so a refused build still overwrites
    // them.
    if (Disposed()) {
      ReportMisuse("not support reuse view, please check");
      assert(!"not support reuse view, please check");
      return false;
    }
    Create(frame);
    // A build without activation stays inactive until the caller activates it.
    if (!activate) return true;
    const Variant* nav =
        params_ && params_->IsMap() ? params_->Get("navigator_params") : nullptr;
    // Navigator parameters reach Activate only when flagged with "__is_navigator_context__";
    // otherwise Activate gets null.
    if (nav && nav->GetBoolean("__is_navigator_context__", false)) {
      const Variant nav_copy = *nav;
      Activate(&nav_copy);
    } else {
      Activate(nullptr);
    }
    return true;
  }

  virtual bool BuildAndActivate(std::weak_ptr<AppBaseView> parent,
                                QWidget* frame, std::unique_ptr<Variant> params,
                                const Variant* view_params) {
    const bool built = Build(std::move(parent), frame, std::move(params), false);
    // A refused build (a disposed view) is not activated either.
    if (!built) return false;
    if (view_params) {
      Variant activation;
      // For view parameters {"x": 1}, Activate receives {"view_params": {"x": 1}}.
      activation.Set("view_params", *view_params);
      Activate(&activation);
    } else {
      Activate(nullptr);
    }
    return built;
  }

  virtual bool BuildAndActivate(std::weak_ptr<AppBaseView> parent,
                                QWidget* frame, std::unique_ptr<Variant> params,
                                std::unique_ptr<Variant> view_params) {
    // view_params is freed when this returns, after Activate has been handed it.
    return BuildAndActivate(std::move(parent), frame, std::move(params),
                            static_cast<const Variant*>(view_params.get()));
  }

  // The view's own widget, and the widget that holds it.
  virtual QWidget* frame() = 0;
  virtual QWidget* parent_frame() = 0;
  virtual bool IsNativeView() = 0;
  // Obtains the frame from CreateFrame once, inside frame as its parent.
  virtual bool Create(QWidget* frame) = 0;
  virtual QWidget* CreateFrame(QWidget* parent, Variant* params) = 0;
  virtual void OnFrameCreated(QWidget*) {}
  virtual void OnFrameDestoryed(QWidget*) {}
  virtual void OnStateUpdated(int, const Variant*) {}
  virtual void OnStatelessUpdated(const Variant*) {}

  // Lets BuildFromParams treat a context or parent as a widget view and read its frames.
  AppBaseUIView<QWidget>* AsUIView() override { return this; }

  const std::string& scheme() const { return scheme_; }
  const std::string& target_scheme() const { return target_scheme_; }

 protected:
  std::string scheme_;
  std::string target_scheme_;
};

#endif  // QTKIT_APP_BASE_UI_VIEW_H_
