// The host's module service: what it keeps of a module, and until when.
#include <gtest/gtest.h>

#include "framework/module/module_service.h"
#include "host/framework/module_service_control.h"

namespace {

TEST(ModuleServiceTest, UnregisteringAModuleDropsItsCallbacks) {
  framework::module::IModuleService* service = framework::module::GetModuleService();
  ASSERT_NE(service, nullptr);
  int loads = 0;
  service->RegisterModuleRuntimeCreator("probe", [] { return nullptr; });
  service->RegisterQtUiModule(
      "probe", [&loads](framework::module::IModuleRuntime*) { ++loads; }, [] {});
  service->RegisterQtUiModule("other", [](framework::module::IModuleRuntime*) {}, [] {});
  ASSERT_TRUE(host::LoadQtUi("probe", nullptr));
  EXPECT_EQ(loads, 1);
  // The module may be unloaded after it unregistered: the host holds none of
  // its code any longer.
  service->UnregisterModule("probe");
  EXPECT_FALSE(host::HasRuntimeCreator("probe"));
  EXPECT_FALSE(host::HasQtUi("probe"));
  EXPECT_FALSE(host::LoadQtUi("probe", nullptr));
  EXPECT_FALSE(host::UnloadQtUi("probe"));
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(host::HasQtUi("other"));
  host::ResetModuleService();
}

}  // namespace
