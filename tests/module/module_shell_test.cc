// The module as the host sees it when it loads it: entry points,
// registrations, the runtime and its providers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "advertisements/easter_egg/inmeeting_advertisements_biz_model.h"
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_model_provider.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/advertisements_module_runtime.h"
#include "advertisements/module/kl_advertisements_kl_module_runtime.h"
#include "framework/extension/extension.h"
#include "framework/module/module_service.h"
#include "framework/view_model/view_model.h"
#include "host/base/scope_control.h"
#include "host/framework/extension_control.h"
#include "host/framework/manifest_control.h"
#include "host/framework/module_service_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/testing/fake_host.h"
#include "tests/module/module_test_support.h"

namespace advertisements {
namespace {

using framework::module::IModuleRuntime;
using host::testing::FakeHost;

// Flattens each extension registration the host recorded into "contribution_point extension_id
// module", so the whole registration list, in its order, compares as one vector.
std::vector<std::string> RegistrationLines() {
  std::vector<std::string> lines;
  for (const auto& r : host::ExtensionRegistrations())
    lines.push_back(r.contribution_point + " " + r.extension_id + " " + r.module);
  return lines;
}

// Activate asks the host for the manifest once, registers the UI and the runtime creator with the
// module service, and then registers the three extensions in a fixed order. The runtime itself is
// made only when the host calls the creator, so the getter still returns null here.
TEST(ModuleEntryTest, ActivateRegistersRuntimeAndThreeExtensionsInOrder) {
  FakeHost host;
  Activate();
  EXPECT_EQ(host::ManifestRequests(), std::vector<std::string>{"advertisements"});
  EXPECT_EQ(host::ModuleServiceCalls(),
            (std::vector<std::string>{"register_qt_ui advertisements",
                                      "register_runtime advertisements"}));
  EXPECT_EQ(RegistrationLines(),
            (std::vector<std::string>{
                "contributes:app.inmeeting_float "
                "extension:advertisements.easter_egg advertisements",
                "contributes:waiting_room.container "
                "extension:advertisements.wait_room advertisements",
                "contributes:app.home_banner "
                "advertisements:extension:home_banner advertisements",
            }));
  ASSERT_NE(GetModuleManifest(), nullptr);
  // The manifest's module constant is checked only for its length of 32, not for its content.
  EXPECT_EQ(GetModuleManifest()->module_constant.size(), 32u);
  EXPECT_EQ(GetAdvertisementsModuleRuntime(), nullptr);  // the host has not asked
  Deactivate();
}

// The creator hands back the same runtime on every call while the module is active. Deactivate
// destroys that runtime, clears the getter and ends the module service log with an unregister
// call.
TEST(ModuleEntryTest, CreatorGivesOneRuntimeUntilDeactivate) {
  FakeHost host;
  Activate();
  IModuleRuntime* first = host::CallRuntimeCreator("advertisements");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(host::CallRuntimeCreator("advertisements"), first);
  EXPECT_EQ(GetAdvertisementsModuleRuntime(), first);
  EXPECT_STREQ(first->GetModuleName(), "advertisements");
  Deactivate();
  EXPECT_EQ(GetAdvertisementsModuleRuntime(), nullptr);
  EXPECT_EQ(host::ModuleServiceCalls().back(), "unregister advertisements");

  // After Deactivate the creator, still held by the caller, makes a new one.
  Activate();
  // Calling the creator function directly after a second Activate yields a fresh runtime, which
  // the getter then reports in place of the destroyed one.
  IModuleRuntime* second = CreateAdvertisementsModuleRuntime();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetAdvertisementsModuleRuntime(), second);
  Deactivate();
}

// When no runtime was ever created, Deactivate has nothing to destroy and adds only the unregister
// call after the two registrations.
TEST(ModuleEntryTest, DeactivateWithoutRuntimeOnlyUnregisters) {
  FakeHost host;
  Activate();
  Deactivate();
  EXPECT_EQ(host::ModuleServiceCalls(),
            (std::vector<std::string>{"register_qt_ui advertisements",
                                      "register_runtime advertisements",
                                      "unregister advertisements"}));
  EXPECT_EQ(GetAdvertisementsModuleRuntime(), nullptr);
}

// A second Activate without Deactivate asks for the manifest again and registers the three
// extensions again, giving 3 + 3 = 6 registrations. It replaces the held manifest with a new one
// but leaves the runtime the creator already made.
TEST(ModuleEntryTest, SecondActivateRepeatsEveryStepAndHoldsTheNewestManifest) {
  FakeHost host;
  Activate();
  IModuleRuntime* runtime = host::CallRuntimeCreator("advertisements");
  auto first_manifest = GetModuleManifest();
  Activate();
  EXPECT_EQ(host::ManifestRequests().size(), 2u);
  EXPECT_EQ(host::ExtensionRegistrations().size(), 6u);
  EXPECT_NE(GetModuleManifest(), first_manifest);
  EXPECT_EQ(GetModuleManifest()->module_constant.size(), 32u);
  EXPECT_EQ(GetAdvertisementsModuleRuntime(), runtime);  // Activate never makes one
  Deactivate();
}

// A null manifest is logged at level 1 as "no manifest" and stops neither the extension
// registration nor the runtime's activation. Only the declarative runtime's initialisation is
// skipped, so its init count stays where it was.
TEST(ModuleEntryTest, MissingManifestStillRegistersEverything) {
  FakeHost host;
  host.SetModuleManifest(nullptr);
  // The declarative runtime lives as long as the library.
  const int inits_before = GetKLModuleRuntime()->init_count();
  Activate();
  EXPECT_EQ(GetModuleManifest(), nullptr);
  EXPECT_TRUE(host.HasLog(1, "no manifest"));
  EXPECT_EQ(host::ExtensionRegistrations().size(), 3u);
  IModuleRuntime* runtime = host::CreateAndActivateRuntime("advertisements");
  ASSERT_NE(runtime, nullptr);
  EXPECT_TRUE(runtime->IsActivated());
  EXPECT_EQ(GetKLModuleRuntime()->init_count(), inits_before);  // nothing to configure it with
  Deactivate();
}

// Activating the module runtime initialises the library-lifetime declarative runtime exactly once.
// It binds the declarative runtime to that module runtime, the host page and the module name.
TEST(ModuleRuntimeTest, ActivateInitialisesTheDeclarativeRuntime) {
  FakeHost host;
  KLAdvertisementsKLModuleRuntime* kl = GetKLModuleRuntime();
  const int inits_before = kl->init_count();
  Activate();
  IModuleRuntime* runtime = host::CreateAndActivateRuntime("advertisements");
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(GetKLModuleRuntime(), kl);
  EXPECT_EQ(runtime->GetKLRuntime(), kl);
  EXPECT_EQ(kl->init_count(), inits_before + 1);
  EXPECT_EQ(kl->module_runtime(), runtime);
  EXPECT_EQ(kl->host_page(), "zorvan://page/klui/host");
  EXPECT_EQ(kl->config().module_name, "advertisements");
  // The resource provider is the framework's Resource singleton itself, not a per-runtime object.
  EXPECT_EQ(runtime->GetResourceProvider(), framework::Resource::GetInstance());
  Deactivate();
  // The declarative runtime outlives the module runtime but forgets it.
  EXPECT_EQ(GetKLModuleRuntime(), kl);
  EXPECT_EQ(kl->module_runtime(), nullptr);
}

// The host may keep a view model after Deactivate destroyed its runtime:
// the view model then has no runtime, instead of a freed one.
TEST(ModuleRuntimeTest, AViewModelForgetsItsRuntimeWhenTheRuntimeGoes) {
  FakeHost host;
  // The string is seeded in the host before Activate so the view model can resolve it through its
  // runtime. After Deactivate the same id resolves to an empty string.
  host::SetLocalizedString(0x16612274, "video error");
  Activate();
  IModuleRuntime* runtime = host::CreateAndActivateRuntime("advertisements");
  ASSERT_NE(runtime, nullptr);
  // Builds the view model type that the wait-room extension reports in the table of the next test.
  std::shared_ptr<framework::StatefulViewModel> view_model =
      runtime->GetViewModelProvider()->BuildViewModel(0x163bc7f4);
  ASSERT_NE(view_model, nullptr);
  EXPECT_EQ(view_model->module_runtime(), runtime);
  EXPECT_EQ(view_model->GetModuleRuntime4ATG(), runtime);
  EXPECT_EQ(view_model->GetAssetLocalizedString(0x16612274), "video error");
  Deactivate();
  // After Deactivate, both runtime accessors of the surviving view model return null.
  EXPECT_EQ(view_model->module_runtime(), nullptr);
  EXPECT_EQ(view_model->GetModuleRuntime4ATG(), nullptr);
  EXPECT_EQ(view_model->GetAssetLocalizedString(0x16612274), "");
  // A later runtime, even one at the same address, is not taken for it.
  Activate();
  ASSERT_NE(host::CreateAndActivateRuntime("advertisements"), nullptr);
  EXPECT_EQ(view_model->module_runtime(), nullptr);
  Deactivate();
}

// BuildExtension matches ids exactly. A change of case, a trailing space, the home banner under
// the wrong prefix or an empty id gives no extension, plus one level-1 log from InnerBuild that
// names the id. A matching id writes no such log.
TEST(ModuleRuntimeTest, InnerBuildKnowsExactlyThreeIds) {
  FakeHost host;
  Activate();
  IModuleRuntime* runtime = host::CreateAndActivateRuntime("advertisements");
  auto* provider = runtime->GetExtensionProvider();
  struct Case {
    const char* id;
    int view_model_type;  // 0: no extension
  };
  const Case cases[] = {
      {"extension:advertisements.easter_egg", 0x22aa417a},
      {"advertisements:extension:home_banner", 0x1c472727},
      {"extension:advertisements.wait_room", 0x163bc7f4},
      {"extension:advertisements.Easter_egg", 0},
      {"extension:advertisements.easter_egg ", 0},
      {"extension:advertisements.home_banner", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Logs are cleared for each case so that the single-log check counts only the log from this
    // build.
    host.ClearLogs();
    auto extension = provider->BuildExtension({c.id, base::variant::Variant()});
    if (c.view_model_type) {
      ASSERT_NE(extension, nullptr);
      EXPECT_EQ(extension->GetViewModelType(), c.view_model_type);
      EXPECT_FALSE(host.HasLog("extension_id: "));
    } else {
      EXPECT_EQ(extension, nullptr);
      auto logs = host.Logs();
      ASSERT_EQ(logs.size(), 1u);
      EXPECT_EQ(logs[0].level, 1);
      EXPECT_EQ(logs[0].text, std::string("extension_id: ") + c.id);
      EXPECT_EQ(logs[0].file, "advertisements_extension_provider.cc");
      EXPECT_EQ(logs[0].function, "InnerBuild");
    }
  }
  Deactivate();
}

// ServiceOf returns null for every id tried, including zero and a negative id.
TEST(ModuleRuntimeTest, ServiceProviderOffersNothing) {
  FakeHost host;
  Activate();
  IModuleRuntime* runtime = host::CreateAndActivateRuntime("advertisements");
  for (int id : {0, 1, 2, 0x3455458e, -1})
    EXPECT_EQ(runtime->GetServiceProvider()->ServiceOf(id), nullptr) << id;
  Deactivate();
}

// Counts what the provider makes, through its own hook.
class CountingModelProvider : public AdvertisementsModelProvider {
 public:
  using AdvertisementsModelProvider::AdvertisementsModelProvider;
  // Holds the ids of models the base class actually created, in creation order; a null result from
  // the base class is not recorded.
  std::vector<int> made;

 protected:
  // Wraps the provider's creation hook, so every model the provider makes, whether at Init or on
  // demand, passes through here.
  framework::ModelImpl* CreateModelById(int model_id) override {
    framework::ModelImpl* model = AdvertisementsModelProvider::CreateModelById(model_id);
    if (model) made.push_back(model_id);
    return model;
  }
};

// Init creates the business model and nothing else. The advertisement model is created on its
// first ModelOf and then cached, so a second lookup returns the same pointer without another
// creation. Unknown ids create nothing.
TEST(ModelProviderTest, BusinessModelAtInitAdvertisementModelOnDemand) {
  FakeHost host;
  // The provider is built with a null argument and used without Activate; the test calls Init,
  // ModelOf and UnInit on it directly.
  CountingModelProvider provider(nullptr);
  provider.Init();
  EXPECT_EQ(provider.made,
            std::vector<int>{static_cast<int>(kInmeetingAdvertisementsBizModelId)});
  framework::ModelImpl* biz = provider.ModelOf(kInmeetingAdvertisementsBizModelId);
  ASSERT_NE(biz, nullptr);
  EXPECT_EQ(provider.made.size(), 1u);

  framework::ModelImpl* adv = provider.ModelOf(kInmeetingAdvertisementsModelId);
  ASSERT_NE(adv, nullptr);
  EXPECT_EQ(provider.ModelOf(kInmeetingAdvertisementsModelId), adv);
  EXPECT_EQ(provider.made.size(), 2u);

  for (int id : {0, 1, 514, 0x3455458f}) EXPECT_EQ(provider.ModelOf(id), nullptr);
  EXPECT_EQ(provider.made.size(), 2u);
  provider.UnInit();
}

// Each test starts from the singleton scope as the library's load left it,
// and what it registers or ends goes with it.
class DeclarativeRuntimeTest : public ::testing::Test {
 protected:
  // SetUp and TearDown both end the scope and register the load-time banner again. Each test
  // therefore starts with only the banner and leaves nothing it registered to the next test.
  void SetUp() override { testing::EndSingletonScopeAndReload(); }
  void TearDown() override { testing::EndSingletonScopeAndReload(); }
};

// A widget registered before any module runtime exists lands in the singleton that
// GetKLModuleRuntime returns. The module runtime later binds to that same instance, so the widget
// stays reachable through it.
TEST_F(DeclarativeRuntimeTest, WidgetRegisteredBeforeAnyRuntimeReachesTheSingleton) {
  FakeHost host;
  RegisterKLWidget({"test:widget", nullptr});
  KLAdvertisementsKLModuleRuntime* kl = GetKLModuleRuntime();
  ASSERT_NE(kl->FindWidget("test:widget"), nullptr);
  Activate();
  IModuleRuntime* runtime = host::CreateAndActivateRuntime("advertisements");
  EXPECT_EQ(runtime->GetKLRuntime(), kl);
  EXPECT_EQ(kl->module_runtime(), runtime);
  Deactivate();
}

TEST_F(DeclarativeRuntimeTest, RacingCallersMakeOneInstance) {
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<KLAdvertisementsKLModuleRuntime*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread counts itself ready and spins until all eight have started, so their first calls
    // overlap. The four odd-numbered threads also register a widget before reading the singleton.
    threads.emplace_back([&, i] {
      ++ready;
      while (ready.load() < kThreads) {
      }
      if (i % 2) RegisterKLWidget({"w" + std::to_string(i), nullptr});
      seen[i] = GetKLModuleRuntime();
    });
  }
  for (auto& t : threads) t.join();
  // Every thread must have seen the same pointer.
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
  // One per registering thread, besides the banner the library registers
  // when it loads.
  EXPECT_EQ(seen[0]->WidgetCount(), static_cast<size_t>(kThreads / 2) + 1);
  // Exactly one scope singleton exists after the race, so no thread made a second instance.
  EXPECT_EQ(base::ScopeSingletonCount(), 1u);
}

// Ending the scope destroys the singleton and drops the count to 0. The next GetKLModuleRuntime
// creates a new instance without "first" and brings the count back to 1; TearDown then restores
// the banner.
TEST_F(DeclarativeRuntimeTest, EndOfScopeDestroysItAndALaterUseMakesANewOne) {
  RegisterKLWidget({"first", nullptr});
  ASSERT_NE(GetKLModuleRuntime()->FindWidget("first"), nullptr);
  base::EndSingletonScope();
  EXPECT_EQ(base::ScopeSingletonCount(), 0u);
  KLAdvertisementsKLModuleRuntime* again = GetKLModuleRuntime();
  EXPECT_EQ(again->FindWidget("first"), nullptr);
  EXPECT_EQ(base::ScopeSingletonCount(), 1u);
}

// Builds all three extensions with bm_id 1, drops them and deactivates. Events 0, 1 and 2 are then
// fired on the host model with the same bm_id, and the model must hold zero subscriptions, so
// nothing freed is reached.
TEST(ModuleLifetimeTest, HostEventsAfterDeactivateReachNothingFreed) {
  FakeHost host;
  // The host model is created before Activate and kept by reference, so it can still be fired
  // after the module is gone.
  auto& banner_content = host.Model(10053);
  Activate();
  IModuleRuntime* runtime = host::CreateAndActivateRuntime("advertisements");
  auto* extensions = runtime->GetExtensionProvider();
  base::variant::Variant params;
  params.Set("bm_id", 1);
  std::vector<std::shared_ptr<framework::IExtensionInterface>> built;
  for (const char* id : {kEasterEggExtensionId, kWaitRoomExtensionId, kHomeBannerExtensionId})
    built.push_back(extensions->BuildExtension({id, params}));
  built.clear();  // the host's containers let go of them
  Deactivate();
  base::variant::Variant payload;
  payload.Set("bm_id", 1);
  for (unsigned event : {0u, 1u, 2u}) banner_content.Fire(event, payload);
  EXPECT_EQ(banner_content.TotalSubscriptionCount(), 0u);
}

}  // namespace
}  // namespace advertisements
