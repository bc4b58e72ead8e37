// What the host does when it shows a module's contribution in one of its
// containers, and when it takes it away again, for both kinds of view: a Qt
// view made by the module's view loader, or a declarative widget the module
// registered by name in its declarative runtime.
//
// Showing, in the host's order: build the extension through the extension
// provider with the contribution's parameters, build the view model of the
// type the extension names through the view-model provider, OnViewCreated
// with the extension's item (GetItem's keys, such as "bm_id") and
// {"extension_ptr": weak handle of the extension}, build the view into a
// real container widget and bind it to the view model, then OnViewAttached
// and the lifecycle transition 0 -> 1 (created -> attached).
// Hiding: the transition to 4 (detached), OnViewDetached, dispose (view,
// then view model), destroy (frame, view, view model, the extension's
// OnUninit, the extension). The transitions in between (2 hidden, 3 in the
// background, 5 shown again) are host::ReportViewLifecycle's.
//
// Qt widgets: a QApplication must exist. A declarative widget is built, as
// the host builds it, under a node of the contribution's own whose
// environment offers the host's resources, bound to the view model, and
// drawn on a canvas that fills the frame (klui::WidgetCanvas), the frame as
// high as the tree. A contribution without a view (ContributionView::kNone) makes no widget, so
// it needs no QApplication.
#ifndef HOST_TESTING_CONTAINER_HELPER_H_
#define HOST_TESTING_CONTAINER_HELPER_H_

#include <cstddef>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "base/variant/variant.h"

class AppBaseView;
class QObject;
namespace framework {
class IExtensionInterface;
class StatefulViewModel;
namespace module {
class IModuleRuntime;
}  // namespace module
}  // namespace framework
namespace klui {
class HostResources;
class View;
class WidgetCanvas;
struct WidgetItem;
}  // namespace klui

namespace host {
namespace testing {

enum class ContributionView {
  kQt,           // the view loader's factory for (point, extension id)
  kDeclarative,  // a widget registered by name in the declarative runtime
  // No view at all, a stand-in's shortcut that drives a view model alone:
  // the host's order with the view model attached alone, no frame.
  kNone,
};

struct Contribution {
  std::string point;
  std::string extension_id;
  // Handed to the extension's OnInit, and to the Qt view's build.
  base::variant::Variant params = base::variant::Variant::EmptyMap();
  ContributionView view = ContributionView::kQt;
  // kDeclarative: the registered widget's name.
  std::string widget;
};

// One contribution on screen. Destroying it hides it.
class ShownContribution {
 public:
  ShownContribution(const ShownContribution&) = delete;
  ShownContribution& operator=(const ShownContribution&) = delete;
  ~ShownContribution();

  // Detach, dispose, destroy; later calls do nothing.
  void Hide();
  bool hidden() const { return hidden_; }

  const Contribution& contribution() const { return contribution_; }
  // Null once hidden.
  framework::IExtensionInterface* extension() const { return extension_.get(); }
  framework::StatefulViewModel* view_model() const { return view_model_.get(); }
  // The host's serial of the view model built for it (host/framework/
  // view_model_control.h), kept after hiding so that it then finds nothing.
  int view_model_serial() const { return view_model_serial_; }
  // The Qt view; null for a declarative contribution.
  AppBaseView* view() const { return view_.get(); }
  // The Qt object of a Qt view, the parent of its animations. Every Qt view
  // a module's loader makes derives from AppQTView.
  QObject* view_object() const;
  // The declarative widget; null for a Qt contribution.
  const klui::WidgetItem* widget() const { return widget_; }
  // The node the declarative widget was built under, and the resources its
  // environment offers; null for a Qt contribution and once hidden.
  klui::View* declarative_root() const { return declarative_root_.get(); }
  klui::HostResources* resources() const { return resources_.get(); }
  // The canvas the declarative widget is drawn on, filling the frame; null
  // for a Qt contribution and once hidden.
  klui::WidgetCanvas* canvas() const;
  // Lays the declarative tree out in `width` (NaN: the frame's width), as
  // high as its content, when anything changed since; the frame then takes
  // the tree's height. False without a tree.
  bool LayOutDeclarative(double width);
  // The container widget the host gave the view, named
  // "contribution:<extension id>"; null without a view.
  QWidget* frame() const { return frame_; }
  // The item's "visible" as GetItem answered at showing.
  bool initially_visible() const { return initially_visible_; }

  // What the extension last said about its item: GetItem's "visible" when
  // shown, then every change it reported since.
  bool visible() const;
  // Shows or hides the frame as visible() says. True when it changed; false
  // always without a frame.
  bool SyncVisibility();

 private:
  friend class ContainerHelper;
  explicit ShownContribution(Contribution contribution);

  Contribution contribution_;
  std::shared_ptr<framework::IExtensionInterface> extension_;
  std::shared_ptr<framework::StatefulViewModel> view_model_;
  int view_model_serial_ = 0;
  std::shared_ptr<AppBaseView> view_;
  const klui::WidgetItem* widget_ = nullptr;
  std::shared_ptr<klui::HostResources> resources_;
  std::unique_ptr<klui::View> declarative_root_;
  QPointer<klui::WidgetCanvas> canvas_;
  QPointer<QWidget> frame_;
  bool initially_visible_ = false;
  bool attached_ = false;
  bool frame_visible_ = false;
  // visible() as of the host's record's first `visibility_seen_` changes.
  mutable bool visible_ = false;
  mutable size_t visibility_seen_ = 0;
  bool hidden_ = false;
};

class ContainerHelper {
 public:
  // The runtime whose providers build the contributions; not owned.
  explicit ContainerHelper(framework::module::IModuleRuntime* runtime);
  ContainerHelper(const ContainerHelper&) = delete;
  ContainerHelper& operator=(const ContainerHelper&) = delete;
  ~ContainerHelper();

  // Shows the contribution in a new container widget under `parent` (null:
  // a top-level one). Null, and *error says why, when the runtime lacks a
  // provider, nothing builds the extension, its view model or its view, or
  // no loader or widget answers for it; whatever was built is then taken
  // down again in the host's order.
  std::unique_ptr<ShownContribution> Show(const Contribution& contribution,
                                          QWidget* parent, std::string* error);

 private:
  framework::module::IModuleRuntime* runtime_;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_CONTAINER_HELPER_H_
