// The host's container showing and hiding a contribution, in the host's
// order, with a probe extension, view model and Qt view.
#include "host/testing/container_helper.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QEvent>

#include "framework/extension/extension.h"
#include "framework/module/module_runtime.h"
#include "framework/view_model/view_model.h"
#include "host/framework/view_model_control.h"
#include "host/testing/fake_host.h"
#include "qtkit/app_qt_view.h"
#include "qtkit/desktop_ui_module_loader.h"
#include "zorvan/extension_view_model.h"

namespace {

using base::variant::Variant;
using framework::ViewLifecycle;

// SetUp's loader registration and Show's contribution both use this point and extension id, so the
// container can find the view factory registered for them.
constexpr char kPoint[] = "contributes:test.container";
constexpr char kExtensionId[] = "extension:test.probe";
// ProbeExtension reports this type and ProbeViewModels builds only for it: any other type makes
// BuildViewModel return nullptr.
constexpr int kViewModelType = 77;
// This is the property the view model sets on attach and the view binds without an initial value.
constexpr int kPropUiData = 5;

// Points at the fixture's log only between SetUp and TearDown, so Log drops lines from objects
// that outlive a test.
std::vector<std::string>* g_log = nullptr;
void Log(const std::string& line) {
  if (g_log) g_log->push_back(line);
}

class ProbeExtension : public zorvan::ModuleExtension {
 public:
  int GetViewModelType() override { return kViewModelType; }
  // This item value reaches OnViewCreated's params, where the third test reads bm_id 3 back.
  void InnerHandleGetItem(Variant* item) override { item->Set("bm_id", 3); }
};

// Publishes its UI data on attach, as the waiting-room view model does.
class PublishingViewModel
    : public zorvan::ExtensionViewModelT<framework::StatefulViewModel> {
 public:
  void OnViewCreated(const Variant* params) override {
    ExtensionViewModelT::OnViewCreated(params);
    // Copied so the test can read it after Show returns; a null params pointer is stored as an
    // empty Variant.
    created_params = params ? *params : Variant();
    Log("created");
  }
  void OnViewAttached(const Variant* params) override {
    ExtensionViewModelT::OnViewAttached(params);
    Log("attached");
    // Set after the view has bound: with notify_now false, only a change made after binding
    // reaches the view, which is why "bound" must come before "attached".
    SetPropValue(kPropUiData, Variant("first ui data"));
  }
  void OnViewDetached() override {
    Log("detached");
    ExtensionViewModelT::OnViewDetached();
  }
  void OnViewDisposed() override {
    Log("disposed");
    ExtensionViewModelT::OnViewDisposed();
  }
  // Logs the enum as integers; Show logs 0->1, and kAttached is then the reported lifecycle.
  void LifecycleStateChanged(ViewLifecycle from, ViewLifecycle to) override {
    Log("lifecycle " + std::to_string(static_cast<int>(from)) + "->" +
        std::to_string(static_cast<int>(to)));
  }
  Variant created_params;
};

// Binds the UI data without asking for the current value, as the views do.
class BindingView : public AppQTView {
 public:
  QWidget* CreateFrame(QWidget* parent, Variant*) override {
    return new QWidget(parent);
  }
  void OnViewModelBoundEx(framework::StatefulViewModel* vm) override {
    Log("bound");
    if (!vm) return;
    // notify_now false skips the current value; a null value is recorded as "<null>" instead of
    // dereferenced.
    vm->BindProp(kPropUiData, [this](const Variant* v, const Variant*) {
      ui_data.push_back(v ? v->AsString() : "<null>");
    }, /*notify_now=*/false);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Counts only Hide events on the view's own frame; every event is still passed to AppQTView's
    // filter.
    if (watched == frame() && event->type() == QEvent::Hide) ++frame_hides;
    return AppQTView::eventFilter(watched, event);
  }
  std::vector<std::string> ui_data;
  int frame_hides = 0;
};

class ProbeExtensions : public framework::extension::IExtensionProvider {
 public:
  std::shared_ptr<framework::IExtensionInterface> BuildExtension(
      const framework::ExtensionBuilderParam& param) override {
    auto extension = std::make_shared<ProbeExtension>();
    // The id is set before OnInit, so it is in place when the extension initialises from the
    // params.
    extension->SetExtensionId(param.extension_id);
    extension->OnInit(&param.params);
    return extension;
  }
};

class ProbeViewModels : public framework::IViewModelProvider {
 public:
  std::shared_ptr<framework::StatefulViewModel> BuildViewModel(
      int type) override {
    if (type != kViewModelType) return nullptr;
    auto vm = std::make_shared<PublishingViewModel>();
    vm->SetType(type);
    return vm;
  }
};

// Gives the container only extension and view model providers; every other provider is nullptr.
class ProbeRuntime : public framework::module::IModuleRuntime {
 public:
  const char* GetModuleName() override { return "probe"; }
  framework::IModelProvider* GetModelProvider() override { return nullptr; }
  framework::IServiceProvider* GetServiceProvider() override { return nullptr; }
  framework::IAssetProvider* GetAssetProvider() override { return nullptr; }
  framework::IViewModelProvider* GetViewModelProvider() override {
    return &view_models_;
  }
  klui::ext::KLModuleRuntime* GetKLRuntime() override { return nullptr; }
  framework::extension::IExtensionProvider* GetExtensionProvider() override {
    return &extensions_;
  }
  bool IsActivated() override { return true; }
  void Activate() override {}
  void Unactivate() override {}
  framework::IResourceProvider* GetResourceProvider() override {
    return nullptr;
  }
  void OnHostHook(uintptr_t) override {}

 private:
  ProbeExtensions extensions_;
  ProbeViewModels view_models_;
};

class ContainerHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    loader_.RegisterGetExtensionViewFunc(
        kPoint, kExtensionId,
        [this]() {
          auto view = std::make_shared<BindingView>();
          view_ = view.get();
          return view;
        },
        nullptr);
  }
  void TearDown() override { g_log = nullptr; }

  std::unique_ptr<host::testing::ShownContribution> Show() {
    std::string error;
    host::testing::Contribution contribution;
    contribution.point = kPoint;
    contribution.extension_id = kExtensionId;
    // On failure Show fills error, which the EXPECT prints.
    auto shown = container_.Show(contribution, nullptr, &error);
    EXPECT_NE(shown, nullptr) << error;
    return shown;
  }

  host::testing::FakeHost host_;
  ProbeRuntime runtime_;
  DesktopUIModuleLoader loader_;
  // Members are built in declaration order, so runtime_ exists before the container takes its
  // address, and the container is destroyed before it.
  host::testing::ContainerHelper container_{&runtime_};
  std::vector<std::string> log_;
  BindingView* view_ = nullptr;
};

TEST_F(ContainerHelperTest, ShowsAndHidesInTheHostsOrder) {
  auto shown = Show();
  ASSERT_NE(shown, nullptr);
  // The host's order: created, then bound, then attached, then the lifecycle move 0->1.
  EXPECT_EQ(log_, (std::vector<std::string>{"created", "bound", "attached",
                                            "lifecycle 0->1"}));
  EXPECT_EQ(shown->view_model()->lifecycle(), ViewLifecycle::kAttached);
  log_.clear();
  shown->Hide();
  // Hiding moves the lifecycle 1->4 before the view model is detached and then disposed.
  EXPECT_EQ(log_, (std::vector<std::string>{"lifecycle 1->4", "detached",
                                            "disposed"}));
}

TEST_F(ContainerHelperTest, UiDataPublishedOnAttachReachesTheBoundView) {
  auto shown = Show();
  ASSERT_NE(view_, nullptr);
  EXPECT_EQ(view_->ui_data, std::vector<std::string>{"first ui data"});
}

TEST_F(ContainerHelperTest, TheViewModelIsCreatedWithTheItemAndItsExtension) {
  auto shown = Show();
  auto* vm = static_cast<PublishingViewModel*>(shown->view_model());
  EXPECT_EQ(vm->created_params.GetInt32("bm_id"), 3);
  EXPECT_EQ(vm->created_params.GetString("id"), kExtensionId);
  EXPECT_EQ(vm->GetExtension().lock().get(), shown->extension());
}

TEST_F(ContainerHelperTest, LifecycleReportsReachTheShownViewModelOnly) {
  auto shown = Show();
  log_.clear();
  EXPECT_EQ(host::ReportViewLifecycle(shown->view_model(),
                                      ViewLifecycle::kBackground), "");
  EXPECT_EQ(host::ReportViewLifecycle(shown->view_model(),
                                      ViewLifecycle::kShownAgain), "");
  // kBackground logs as 3 and kShownAgain as 5, so the two reports log 1->3, then 3->5.
  EXPECT_EQ(log_, (std::vector<std::string>{"lifecycle 1->3", "lifecycle 3->5"}));

  // Hidden, the serial finds nothing any more.
  const int serial = shown->view_model_serial();
  ASSERT_NE(serial, 0);
  // An empty string means the action reached a view model; after Hide the same serial, still
  // reported, yields an error.
  EXPECT_EQ(host::SendViewAction(serial, 1, nullptr), "");
  shown->Hide();
  EXPECT_EQ(shown->view_model_serial(), serial);
  EXPECT_NE(host::SendViewAction(serial, 1, nullptr), "");
}

TEST_F(ContainerHelperTest, TheViewWatchesTheFrameItBuilt) {
  auto shown = Show();
  ASSERT_NE(view_, nullptr);
  QWidget* frame = view_->frame();
  ASSERT_NE(frame, nullptr);
  // Both frames are shown first because Qt sends a Hide event only to a widget that was visible,
  // so the single hide counts exactly 1.
  shown->frame()->show();
  frame->show();
  frame->hide();
  EXPECT_EQ(view_->frame_hides, 1);
}

}  // namespace
