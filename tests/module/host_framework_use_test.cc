// What the module's view models and extensions get from the host framework
// when the host builds them through the module's runtime.
#include <gtest/gtest.h>

#include "advertisements/module/advertisements_module.h"
#include "advertisements/waiting_room/wait_room_ad_view_model.h"
#include "framework/extension/extension.h"
#include "framework/module/module_runtime.h"
#include "host/framework/module_service_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/testing/fake_host.h"

namespace advertisements {
namespace {

class HostFrameworkUseTest : public ::testing::Test {
 protected:
  // The module is activated before the runtime is created and activated under kModuleName.
  // TearDown deactivates it. host_ is a member, so the fake host exists before SetUp runs.
  void SetUp() override {
    Activate();
    runtime_ = host::CreateAndActivateRuntime(kModuleName);
    ASSERT_NE(runtime_, nullptr);
  }
  void TearDown() override { Deactivate(); }

  host::testing::FakeHost host_;
  framework::module::IModuleRuntime* runtime_ = nullptr;
};

// A view model built by the runtime reads localized strings from the host each time. It returns ""
// before a string is set and the newest text after each set.
TEST_F(HostFrameworkUseTest, LocalizedStringsReachAViewModelTheRuntimeBuilt) {
  auto vm = runtime_->GetViewModelProvider()->BuildViewModel(
      kWaitRoomAdViewModelType);
  ASSERT_NE(vm, nullptr);
  EXPECT_EQ(vm->GetAssetLocalizedString(0x7d23cfa9), "");
  host::SetLocalizedString(0x7d23cfa9, "Open the page?");
  EXPECT_EQ(vm->GetAssetLocalizedString(0x7d23cfa9), "Open the page?");
  // A later text replaces the earlier one.
  host::SetLocalizedString(0x7d23cfa9, "Open?");
  EXPECT_EQ(vm->GetAssetLocalizedString(0x7d23cfa9), "Open?");
}

// An extension built by id with an empty map reports itself as a module extension with that id.
// OnUninit is called before the extension is released.
TEST_F(HostFrameworkUseTest, ModuleExtensionsAnswerTheirKindToTheHost) {
  auto extension = runtime_->GetExtensionProvider()->BuildExtension(
      {kHomeBannerExtensionId, base::variant::Variant::EmptyMap()});
  ASSERT_NE(extension, nullptr);
  framework::extension::ExtensionImpl* impl = extension->AsExtensionImpl();
  ASSERT_NE(impl, nullptr);
  EXPECT_NE(impl->AsModuleExtension(), nullptr);
  EXPECT_EQ(impl->extension_id(), kHomeBannerExtensionId);
  extension->OnUninit();
}

}  // namespace
}  // namespace advertisements
