// The module's Qt UI part as the host loads and unloads it.
#include "advertisements/module/qt_ui_registration.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QPixmap>
#include <QString>

#include "advertisements/module/advertisements_module.h"
#include "framework/module/module_runtime_base.h"
#include "host/framework/module_service_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/qtkit/qtkit_control.h"
#include "host/testing/fake_host.h"
#include "qtkit/app_base_ui_view.h"
#include "qtkit/desktop_ui_module_loader.h"

namespace advertisements {
namespace {

using base::variant::Variant;

// The only override, CreateServiceById, returns null for every id; tests tell a runtime with this
// provider apart from one with no provider at all, which is what makes the navigate proxy go
// missing.
class TestServiceProvider : public framework::ServiceProviderBaseImpl {
 protected:
  framework::Service* CreateServiceById(int) override { return nullptr; }
};

// Just enough runtime for the Qt UI callbacks: a service provider, or none.
class TestRuntime : public framework::module::IModuleRuntime {
 public:
  // Passing false leaves services_ empty, so GetServiceProvider returns null;
  // WithoutANavigateProxyTheViewsAreStillRegistered uses that to reach the "navigate proxy
  // missing" path.
  explicit TestRuntime(bool with_services = true) {
    if (with_services) services_ = std::make_unique<TestServiceProvider>();
  }
  // kModuleName is also the key the host's Qt UI table uses in HasQtUi, LoadQtUi and UnloadQtUi
  // below.
  const char* GetModuleName() override { return kModuleName; }
  framework::IModelProvider* GetModelProvider() override { return nullptr; }
  framework::IServiceProvider* GetServiceProvider() override {
    return services_.get();
  }
  framework::IAssetProvider* GetAssetProvider() override { return nullptr; }
  framework::IViewModelProvider* GetViewModelProvider() override {
    return nullptr;
  }
  klui::ext::KLModuleRuntime* GetKLRuntime() override { return nullptr; }
  framework::extension::IExtensionProvider* GetExtensionProvider() override {
    return nullptr;
  }
  // The runtime always reports itself active, and Activate and Unactivate do nothing, so the
  // callbacks under test never see an inactive runtime.
  bool IsActivated() override { return true; }
  void Activate() override {}
  void Unactivate() override {}
  framework::IResourceProvider* GetResourceProvider() override {
    return nullptr;
  }
  void OnHostHook(uintptr_t) override {}

 private:
  // The provider lives exactly as long as the runtime, so the pointer GetServiceProvider hands out
  // stays valid while the runtime does.
  std::unique_ptr<TestServiceProvider> services_;
};

// Compares both fields, so comparing vectors of these checks the order of registrations as well as
// their content.
struct Registration {
  std::string point;
  std::string extension_id;
  bool operator==(const Registration& o) const {
    return point == o.point && extension_id == o.extension_id;
  }
};

// Filters the kit's registration record, in its recorded order, down to the entries made through
// one loader; entries from a loader of an earlier load stay in the record but are left out here.
std::vector<Registration> RegistrationsOn(const DesktopUIModuleLoader* loader) {
  std::vector<Registration> out;
  for (const auto& r : host::qtkit::ViewFuncRegistrations()) {
    if (r.loader == loader) out.push_back({r.point, r.extension_id});
  }
  return out;
}

// Expected registrations in the order a load makes them: float point with the easter-egg id, then
// waiting-room container with the wait-room id; the function-local static keeps the returned
// reference valid.
const std::vector<Registration>& BothViews() {
  static const std::vector<Registration> views = {
      {kInmeetingFloatPoint, kEasterEggExtensionId},
      {kWaitingRoomContainerPoint, kWaitRoomExtensionId},
  };
  return views;
}

// Returns null both when no loader is live and when several are, so a non-null result also proves
// there is exactly one.
DesktopUIModuleLoader* OnlyLoader() {
  auto loaders = host::qtkit::LiveViewLoaders();
  return loaders.size() == 1 ? loaders[0] : nullptr;
}

class QtUiRegistrationTest : public ::testing::Test {
 protected:
  // Unloads after every test, so the next test starts with no proxy or loader held; with nothing
  // held the unload does nothing, as UnloadWithNothingHeldDoesNothing checks.
  void TearDown() override { UninitQtRouterManager(); }

  // Declared before runtime_, so the host is built first and destroyed last, around everything the
  // runtime hands out.
  host::testing::FakeHost host_;
  TestRuntime runtime_;
};

// A second load with the same runtime builds no second navigator manager, proxy or loader, yet
// each load sends one navigate call: two calls with id 0, a string argument and no result slot.
TEST_F(QtUiRegistrationTest, TwoLoadsMakeEverythingOnceAndNavigateTwice) {
  InitQtRouterManager(&runtime_);
  InitQtRouterManager(&runtime_);

  const auto counts = host::qtkit::NavigatorManagerCounts();
  EXPECT_EQ(counts.constructed, 1);
  EXPECT_EQ(counts.initialized, 1);
  EXPECT_EQ(host::qtkit::CreatedNavigateProxies().size(), 1u);
  DesktopUIModuleLoader* loader = OnlyLoader();
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->module_runtime(), &runtime_);
  EXPECT_EQ(RegistrationsOn(loader), BothViews());
  // A total of 2 across all loaders shows the second load registered nothing new.
  EXPECT_EQ(host::qtkit::ViewFuncRegistrations().size(), 2u);

  const auto calls = host::qtkit::NavigateProxyCalls();
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    EXPECT_EQ(call.proxy, host::qtkit::CreatedNavigateProxies()[0]);
    EXPECT_EQ(call.id, 0);
    ASSERT_TRUE(call.has_argument);
    EXPECT_EQ(call.argument, Variant("SCHEME_QT_NONE"));
    EXPECT_FALSE(call.has_result);
  }
  // The proxy hands the calls on to the runtime's navigate service.
  const auto forwarded = host::NavigateServiceCalls();
  ASSERT_EQ(forwarded.size(), 2u);
  // The second forwarded call, from the second load, carries the same argument the proxy was
  // given.
  EXPECT_EQ(forwarded[1].argument, Variant("SCHEME_QT_NONE"));
}

// An unload before any load counts no uninitialisation, deletes nothing and leaves no loader.
TEST_F(QtUiRegistrationTest, UnloadWithNothingHeldDoesNothing) {
  UninitQtRouterManager();
  EXPECT_EQ(host::qtkit::NavigatorManagerCounts().uninitialized, 0);
  EXPECT_TRUE(host::qtkit::DeletedNavigateProxies().empty());
  EXPECT_TRUE(host::qtkit::LiveViewLoaders().empty());
}

// After an unload the second load builds anew: 2 managers and 2 proxies created, with 1 proxy
// live. The registration record keeps the first loader's 2 entries, so the new loader's entries
// sit at indices 2 and 3. Navigate calls total 2, one per load.
TEST_F(QtUiRegistrationTest, LoadUnloadLoadMakesNewObjects) {
  InitQtRouterManager(&runtime_);
  framework::Service* first_proxy = host::qtkit::CreatedNavigateProxies()[0];
  UninitQtRouterManager();
  EXPECT_EQ(host::qtkit::NavigatorManagerCounts().uninitialized, 1);
  EXPECT_EQ(host::qtkit::DeletedNavigateProxies(),
            (std::vector<framework::Service*>{first_proxy}));
  EXPECT_EQ(host::qtkit::LiveNavigateProxyCount(), 0u);
  EXPECT_TRUE(host::qtkit::LiveViewLoaders().empty());

  InitQtRouterManager(&runtime_);
  const auto counts = host::qtkit::NavigatorManagerCounts();
  EXPECT_EQ(counts.constructed, 2);
  EXPECT_EQ(counts.initialized, 2);
  EXPECT_EQ(host::qtkit::CreatedNavigateProxies().size(), 2u);
  EXPECT_EQ(host::qtkit::LiveNavigateProxyCount(), 1u);
  ASSERT_NE(OnlyLoader(), nullptr);
  const auto all = host::qtkit::ViewFuncRegistrations();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].loader, OnlyLoader());
  EXPECT_EQ(all[3].loader, OnlyLoader());
  EXPECT_EQ(host::qtkit::NavigateProxyCalls().size(), 2u);
}

// Every MakeView call returns a distinct view. FindViewLoader matches point and extension id as a
// pair, so the float point paired with the wait-room id finds nothing.
TEST_F(QtUiRegistrationTest, EachFactoryCallMakesANewView) {
  InitQtRouterManager(&runtime_);
  for (const Registration& r : BothViews()) {
    SCOPED_TRACE(r.extension_id);
    DesktopUIModuleLoader* loader =
        host::qtkit::FindViewLoader(r.point, r.extension_id);
    ASSERT_NE(loader, nullptr);
    std::shared_ptr<AppBaseView> a = loader->MakeView(r.point, r.extension_id);
    std::shared_ptr<AppBaseView> b = loader->MakeView(r.point, r.extension_id);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->AsUIView(), nullptr);
  }
  EXPECT_EQ(host::qtkit::FindViewLoader(kInmeetingFloatPoint, kWaitRoomExtensionId),
            nullptr);
}

// A null runtime is logged at level 1, and nothing is constructed, created or registered.
TEST_F(QtUiRegistrationTest, NullRuntimeIsRefused) {
  InitQtRouterManager(nullptr);
  EXPECT_TRUE(host_.HasLog(1, "qt ui load without a module runtime"));
  EXPECT_EQ(host::qtkit::NavigatorManagerCounts().constructed, 0);
  EXPECT_TRUE(host::qtkit::CreatedNavigateProxies().empty());
  EXPECT_TRUE(host::qtkit::LiveViewLoaders().empty());
}

// Without a provider, the load logs the missing proxy and builds no manager, but still registers
// both views. The unload then has no manager or proxy to tear down and only removes the loader.
TEST_F(QtUiRegistrationTest, WithoutANavigateProxyTheViewsAreStillRegistered) {
  TestRuntime no_services(false);
  InitQtRouterManager(&no_services);
  EXPECT_TRUE(host_.HasLog(1, "navigate proxy missing"));
  EXPECT_EQ(host::qtkit::NavigatorManagerCounts().constructed, 0);
  EXPECT_TRUE(host::qtkit::NavigateProxyCalls().empty());
  ASSERT_NE(OnlyLoader(), nullptr);
  EXPECT_EQ(RegistrationsOn(OnlyLoader()), BothViews());

  UninitQtRouterManager();
  EXPECT_EQ(host::qtkit::NavigatorManagerCounts().uninitialized, 0);
  EXPECT_TRUE(host::qtkit::DeletedNavigateProxies().empty());
  EXPECT_TRUE(host::qtkit::LiveViewLoaders().empty());
}

// A load with another runtime rebinds the one loader to that runtime. Loading again with runtime_
// before next leaves scope keeps the loader from pointing at a destroyed runtime; one manager is
// constructed across all three loads.
TEST_F(QtUiRegistrationTest, ALoadWithAnotherRuntimeRebindsTheLoader) {
  InitQtRouterManager(&runtime_);
  DesktopUIModuleLoader* loader = OnlyLoader();
  {
    TestRuntime next;
    InitQtRouterManager(&next);
    EXPECT_EQ(OnlyLoader(), loader);
    EXPECT_EQ(loader->module_runtime(), &next);
    InitQtRouterManager(&runtime_);
    EXPECT_EQ(loader->module_runtime(), &runtime_);
  }
  EXPECT_EQ(RegistrationsOn(loader), BothViews());
  EXPECT_EQ(host::qtkit::NavigatorManagerCounts().constructed, 1);
}

TEST_F(QtUiRegistrationTest, RegistrationWithoutManifestSkipsTheResources) {
  // The module keeps the manifest its last activation found: none here.
  host_.SetModuleManifest(nullptr);
  // Activating and deactivating with a null manifest leaves the stored manifest null and the Qt UI
  // unregistered, which is the state RegisterQtUiModule is tested from.
  Activate();
  Deactivate();
  ASSERT_EQ(GetModuleManifest(), nullptr);
  ASSERT_FALSE(host::HasQtUi(kModuleName));
  // Logs are cleared so the check below sees only what RegisterQtUiModule logs.
  host_.ClearLogs();
  RegisterQtUiModule();
  EXPECT_TRUE(host_.HasLog(1, "module manifest missing"));
  EXPECT_TRUE(host::qtkit::ResourceLoads().empty());
  ASSERT_TRUE(host::HasQtUi(kModuleName));

  // The host's load and unload reach the callbacks.
  ASSERT_TRUE(host::LoadQtUi(kModuleName, &runtime_));
  ASSERT_NE(OnlyLoader(), nullptr);
  ASSERT_TRUE(host::UnloadQtUi(kModuleName));
  EXPECT_TRUE(host::qtkit::LiveViewLoaders().empty());
}

// Activation loads the file the manifest names under the manifest's root, once, and registers the
// Qt UI; the load is recorded even though the path does not exist.
TEST_F(QtUiRegistrationTest, ActivationLoadsTheResourcesTheManifestNames) {
  auto manifest = host::testing::FakeHost::DefaultManifest();
  manifest->qt_resource_path = "/nonexistent/advertisements.rcc";
  manifest->qt_resource_root = "/advertisements";
  host_.SetModuleManifest(manifest);
  Activate();
  const auto loads = host::qtkit::ResourceLoads();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].path, "/nonexistent/advertisements.rcc");
  EXPECT_EQ(loads[0].root, "/advertisements");
  EXPECT_TRUE(host::HasQtUi(kModuleName));
  Deactivate();
}

// With the default manifest the resource file registers, and every image path the views use
// resolves to a non-null pixmap.
TEST_F(QtUiRegistrationTest, TheDefaultManifestBringsTheModulePictures) {
  Activate();
  const auto loads = host::qtkit::ResourceLoads();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_TRUE(loads[0].registered) << loads[0].path;
  // The paths the views name, without an extension.
  for (const char* path : {":/images/ic_default", ":/images/ic_close",
                           ":/images/close_adv", ":/images/ad_load_failed"}) {
    const QPixmap picture(QString::fromLatin1(path));
    EXPECT_FALSE(picture.isNull()) << path;
  }
  Deactivate();
}

}  // namespace
}  // namespace advertisements
