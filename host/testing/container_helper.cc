/*
 * Builds and takes down a shown contribution. Show first checks that a Qt view loader or a named
 * declarative widget exists, then builds the extension, view model and view in the host's order,
 * and returns a ShownContribution that owns them all. Hide takes them down in reverse. Any failure
 * in Show returns null and destroys `shown`, whose destructor calls Hide, so a partial build is
 * undone by that same path. Visibility is read incrementally from the host's record of changes,
 * with visibility_seen_ marking how far this contribution has read, and SyncVisibility applies it
 * to the frame.
 */
#include "host/testing/container_helper.h"

#include <cmath>
#include <utility>
#include <vector>

#include <QPointer>
#include <QVBoxLayout>

#include "framework/extension/extension.h"
#include "framework/module/module_runtime.h"
#include "framework/view_model/view_model.h"
#include "host/framework/extension_control.h"
#include "host/framework/view_model_control.h"
#include "host/klui/host_resources.h"
#include "host/klui/layout.h"
#include "host/klui/widget_canvas.h"
#include "host/qtkit/qtkit_control.h"
#include "klui/ext/kl_module_runtime.h"
#include "klui/view.h"
#include "klui/view_model_handle.h"
#include "klui/widget_context.h"
#include "klui/widget_item.h"
#include "qtkit/app_base_qt_view.h"
#include "qtkit/app_base_ui_view.h"
#include "qtkit/app_base_view.h"
#include "qtkit/desktop_ui_module_loader.h"

namespace host {
namespace testing {

using base::variant::Variant;

ShownContribution::ShownContribution(Contribution contribution)
    : contribution_(std::move(contribution)) {}

ShownContribution::~ShownContribution() { Hide(); }

void ShownContribution::Hide() {
  // hidden_ is set before any teardown, so the destructor's call after an explicit Hide does
  // nothing.
  if (hidden_) return;
  hidden_ = true;
  // Detach: the transition, then the view model's own hook.
  if (view_model_ && attached_) {
    host::NotifyViewLifecycle(view_model_.get(), view_model_->lifecycle(),
                              framework::ViewLifecycle::kDetached);
    view_model_->OnViewDetached();
  }
  // Dispose: the view first, it may still talk to its view model.
  if (view_) view_->Dispose();
  if (view_model_) view_model_->OnViewDisposed();
  // Destroy.
  if (view_) view_->DestroyFrame();
  // The canvas was built over declarative_root_, so it lets go of the tree before the root is
  // destroyed on the next line.
  if (canvas_) canvas_->ReleaseTree();
  declarative_root_.reset();
  resources_.reset();
  // frame_ is a QPointer: if Qt already deleted the frame with its parent, data() is null and this
  // delete does nothing.
  delete frame_.data();
  view_.reset();
  view_model_.reset();
  // The extension goes last, after the view and view model that were handed its weak handle.
  if (extension_) extension_->OnUninit();
  extension_.reset();
  widget_ = nullptr;
}

klui::WidgetCanvas* ShownContribution::canvas() const { return canvas_.data(); }

QObject* ShownContribution::view_object() const {
  if (!view_) return nullptr;
  AppBaseUIView<QWidget>* ui = view_->AsUIView();
  return ui ? static_cast<AppBaseQTView*>(ui) : nullptr;
}

bool ShownContribution::LayOutDeclarative(double width) {
  if (!declarative_root_) return false;
  // NaN asks for the frame's current width; without a frame that becomes 0.
  if (std::isnan(width)) width = frame_ ? frame_->width() : 0.0;
  klui::EnsureLayout(declarative_root_.get(), width, std::nan(""));
  if (frame_) {
    // Rounded up so the frame never cuts the tree short: a tree 41.2 high fixes the frame at 42.
    const int height = static_cast<int>(std::ceil(declarative_root_->frame().height));
    if (frame_->minimumHeight() != height) frame_->setFixedHeight(height);
  }
  return true;
}

bool ShownContribution::visible() const {
  // Only what was recorded since the last look; a reset of the host's
  // record starts it over.
  if (VisibilityChangeCount() < visibility_seen_) {
    visible_ = initially_visible_;
    visibility_seen_ = 0;
  }
  const std::vector<VisibilityChange> changes = VisibilityChangesSince(visibility_seen_);
  for (const VisibilityChange& change : changes) {
    // Changes for other extensions are skipped but still counted as read; the last change for this
    // one wins.
    if (change.extension_id == contribution_.extension_id) visible_ = change.visible;
  }
  visibility_seen_ += changes.size();
  return visible_;
}

bool ShownContribution::SyncVisibility() {
  // With kNone there is no frame, so this always returns false and touches nothing.
  if (hidden_ || !frame_) return false;
  const bool now = visible();
  if (now == frame_visible_) return false;
  frame_visible_ = now;
  frame_->setVisible(now);
  return true;
}

ContainerHelper::ContainerHelper(framework::module::IModuleRuntime* runtime)
    : runtime_(runtime) {}

ContainerHelper::~ContainerHelper() = default;

std::unique_ptr<ShownContribution> ContainerHelper::Show(
    const Contribution& contribution, QWidget* parent, std::string* error) {
  // fail sets *error when one is given and returns null; returning it from Show drops any partly
  // built `shown`, whose destructor calls Hide.
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  const std::string& id = contribution.extension_id;
  if (!runtime_) return fail("no module runtime");

  // What will draw it, before anything is built: a host shows nothing it
  // cannot draw.
  DesktopUIModuleLoader* loader = nullptr;
  const klui::WidgetItem* widget = nullptr;
  // The lookups come first so an unknown view or widget fails before any extension is built; kNone
  // skips both and leaves loader and widget null.
  if (contribution.view == ContributionView::kQt) {
    loader = host::qtkit::FindViewLoader(contribution.point, id);
    if (!loader) {
      return fail("no Qt view registered for " + contribution.point + " " + id +
                  " (is the Qt UI loaded?)");
    }
  } else if (contribution.view == ContributionView::kDeclarative) {
    klui::ext::KLModuleRuntime* kl = runtime_->GetKLRuntime();
    if (!kl) return fail("the runtime has no declarative runtime");
    // Every declarative runtime of this host derives from its base.
    widget = static_cast<klui::ext::KLModuleRuntimeBase*>(kl)->FindWidget(
        contribution.widget);
    if (!widget) {
      return fail("no declarative widget named \"" + contribution.widget +
                  "\"");
    }
  }
  framework::extension::IExtensionProvider* extensions =
      runtime_->GetExtensionProvider();
  if (!extensions) return fail("the runtime has no extension provider");
  framework::IViewModelProvider* view_models = runtime_->GetViewModelProvider();
  if (!view_models) return fail("the runtime has no view-model provider");

  std::unique_ptr<ShownContribution> shown(new ShownContribution(contribution));
  // Reading of the visibility record starts at its current end, so changes reported before this
  // showing are ignored.
  shown->visibility_seen_ = VisibilityChangeCount();
  shown->extension_ = extensions->BuildExtension({id, contribution.params});
  if (!shown->extension_) return fail("no extension for " + id);
  const Variant item = shown->extension_->GetItem();
  // A missing "visible" key counts as hidden.
  shown->initially_visible_ = item.GetBoolean("visible", false);
  shown->visible_ = shown->initially_visible_;

  const int type = shown->extension_->GetViewModelType();
  shown->view_model_ = view_models->BuildViewModel(type);
  if (!shown->view_model_)
    return fail("no view model of type " + std::to_string(type) + " for " + id);
  shown->view_model_serial_ = host::ViewModelSerial(shown->view_model_.get());

  // The host hands its view the item: the item's own keys (such as the
  // banner's "bm_id") and the extension.
  Variant created = item.IsMap() ? item : Variant::EmptyMap();
  // The extension goes in as a weak handle, so the reset in Hide can still end it.
  created.Set("extension_ptr", Variant::FromWeak(shown->extension_));
  shown->view_model_->OnViewCreated(&created);

  QWidget* frame = nullptr;
  // kNone builds no frame, and with loader and widget both null, neither branch below runs.
  if (contribution.view != ContributionView::kNone) {
    frame = new QWidget(parent);
    frame->setObjectName(QString::fromStdString("contribution:" + id));
    shown->frame_ = frame;
  }
  if (loader) {
    shown->view_ = loader->MakeView(contribution.point, id);
    if (!shown->view_) return fail("the view loader made no view for " + id);
    AppBaseUIView<QWidget>* ui = shown->view_->AsUIView();
    if (!ui) return fail("the view for " + id + " is not a Qt view");
    if (!ui->Build({}, frame, std::make_unique<Variant>(contribution.params),
                   /*activate=*/true)) {
      return fail("the view for " + id + " did not build");
    }
    // The view model is bound only after Build succeeds; a failed build returns while it is still
    // unattached.
    shown->view_->AttachViewModel(
        std::shared_ptr<framework::StatefulViewModel>(shown->view_model_));
  } else if (widget) {
    shown->widget_ = widget;
    shown->resources_ = std::make_shared<klui::HostResources>();
    shown->declarative_root_ =
        std::make_unique<klui::View>(klui::ViewKind::kWidget, nullptr);
    klui::InstallResources(shown->declarative_root_.get(), shown->resources_);
    if (widget->builder) {
      const klui::WidgetContext context(
          shown->declarative_root_.get(),
          KLViewModel(std::weak_ptr<framework::ViewModel>(shown->view_model_)));
      widget->builder(context);
    }
    // One canvas draws the widget, filling the frame; the frame is as
    // high as the tree.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* canvas = new klui::WidgetCanvas(shown->declarative_root_.get(), frame);
    layout->addWidget(canvas);
    shown->canvas_ = canvas;
    QPointer<QWidget> sized(frame);
    // The listener holds a QPointer, so a height reported after the frame is gone is ignored; like
    // LayOutDeclarative, it fixes the frame at the tree's height.
    canvas->SetHeightListener([sized](int height) {
      if (sized && sized->minimumHeight() != height) sized->setFixedHeight(height);
    });
  }
  // Attached only now: a view model that publishes on attach reaches the
  // view bound above.
  shown->view_model_->OnViewAttached(nullptr);
  shown->attached_ = true;
  host::NotifyViewLifecycle(shown->view_model_.get(),
                            framework::ViewLifecycle::kCreated,
                            framework::ViewLifecycle::kAttached);
  // A new child of a shown widget stays hidden until told.
  shown->frame_visible_ = shown->visible();
  if (frame) frame->setVisible(shown->frame_visible_);
  return shown;
}

}  // namespace testing
}  // namespace host
