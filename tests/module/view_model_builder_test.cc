/*
 * Build turns each of three view model type ids into its own class, stamps the type on it and
 * returns a shared pointer whose weak self-reference is set; any other id gives null and exactly
 * one log line. OnViewCreated links a view model to its extension from a weak handle stored under
 * "extension_ptr". It keeps a weak reference to the extension and calls the extension's
 * SetViewModel with itself, so neither side keeps the other alive. A missing, non-weak, wrongly
 * typed or expired handle leaves both sides unlinked and logs nothing.
 */
#include "advertisements/module/advertisements_view_model_builder.h"

#include <gtest/gtest.h>

#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"
#include "advertisements/home_banner/operating_banner_view_model.h"
#include "advertisements/waiting_room/wait_room_ad_view_model.h"
#include "framework/extension/extension.h"
#include "host/testing/fake_host.h"
#include "zorvan/extension_view_model.h"

namespace advertisements {
namespace {

using base::variant::Variant;
using host::testing::FakeHost;

// The self-reference check matters because the builder's result is later handed out as a weak
// pointer; the casts then show each id builds its own class, not a shared base.
TEST(ViewModelBuilderTest, KnownTypesGiveTheirViewModelStampedWithTheType) {
  FakeHost host;
  for (int type : {0x22aa417a, 0x1c472727, 0x163bc7f4}) {
    SCOPED_TRACE(type);
    auto vm = Build(type);
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->type(), type);
    EXPECT_EQ(vm->weak_from_this().lock(), vm);  // the self-reference is set
  }
  EXPECT_NE(dynamic_cast<InmeetingAdvertisementsViewModel*>(Build(0x22aa417a).get()), nullptr);
  EXPECT_NE(dynamic_cast<OperatingBannerViewModel*>(Build(0x1c472727).get()), nullptr);
  EXPECT_NE(dynamic_cast<WaitRoomAdViewModel*>(Build(0x163bc7f4).get()), nullptr);
  EXPECT_FALSE(host.HasLog("vm can not be null!"));
}

// An id one above a known type is included, so a builder that matched ids loosely would fail; the
// file and function fields pin where the line is logged from.
TEST(ViewModelBuilderTest, UnknownTypeGivesNullAndOneLine) {
  FakeHost host;
  for (int type : {0, 1, -1, 0x22aa417b}) {
    SCOPED_TRACE(type);
    host.ClearLogs();
    EXPECT_EQ(Build(type), nullptr);
    auto logs = host.Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].level, 1);
    EXPECT_EQ(logs[0].text, "vm can not be null!");
    EXPECT_EQ(logs[0].file, "advertisements_view_model_builder.cc");
    EXPECT_EQ(logs[0].function, "Build");
  }
}

// An extension that remembers the view model it was given.
class RecordingExtension : public zorvan::ModuleExtension {
 public:
  int GetViewModelType() override { return 0; }
  int links = 0;
  // Counting calls here shows OnViewCreated reaches the extension's side of the link exactly once
  // per handle.
  void SetViewModel(std::weak_ptr<framework::ViewModel> vm) override {
    ++links;
    ModuleExtension::SetViewModel(std::move(vm));
  }
};

// A type with its own variant token, so FromWeak on it gives a valid weak handle of the wrong
// type.
struct Other {
  static constexpr const char kVariantTypeToken[] = "test.Other";
  using VariantTokenType = Other;
};

using TestViewModel = zorvan::ExtensionViewModelT<framework::StatefulViewModel>;

// Null params, an empty map, a number, a handle of another type and an expired handle must each
// leave the link unset and log nothing.
TEST(ExtensionViewModelTest, OnViewCreatedStopsQuietlyWithoutAUsableExtension) {
  FakeHost host;
  auto vm = std::make_shared<TestViewModel>();
  auto expired = std::make_shared<RecordingExtension>();
  std::shared_ptr<framework::IExtensionInterface> as_interface = expired;
  Variant expired_handle = Variant::FromWeak(as_interface);
  // Both strong owners are dropped, so the stored handle refers to a destroyed extension.
  as_interface.reset();
  expired.reset();

  auto other = std::make_shared<Other>();
  std::vector<Variant> params_cases;
  params_cases.push_back(Variant::EmptyMap());
  Variant not_weak;
  not_weak.Set("extension_ptr", 5);
  params_cases.push_back(not_weak);
  Variant wrong_type;
  wrong_type.Set("extension_ptr", Variant::FromWeak(other));
  params_cases.push_back(wrong_type);
  Variant gone;
  gone.Set("extension_ptr", expired_handle);
  params_cases.push_back(gone);

  vm->OnViewCreated(nullptr);
  for (const Variant& p : params_cases) vm->OnViewCreated(&p);
  EXPECT_TRUE(vm->GetExtension().expired());
  EXPECT_TRUE(host.Logs().empty());
}

// Linking a second extension replaces the first on the view model's side but does not clear the
// first extension's own link back.
TEST(ExtensionViewModelTest, LinksBothWaysWeaklyAndKeepsTheLatest) {
  FakeHost host;
  auto vm = std::make_shared<TestViewModel>();
  EXPECT_TRUE(vm->GetExtension().expired());
  auto first = std::make_shared<RecordingExtension>();
  auto second = std::make_shared<RecordingExtension>();
  for (auto& ext : {first, second}) {
    Variant params;
    params.Set("extension_ptr",
               Variant::FromWeak(std::shared_ptr<framework::IExtensionInterface>(ext)));
    vm->OnViewCreated(&params);
  }
  EXPECT_EQ(first->links, 1);
  EXPECT_EQ(second->links, 1);
  EXPECT_EQ(first->GetViewModel().lock(), vm);
  EXPECT_EQ(vm->GetExtension().lock().get(), second.get());
  // Once the only owner releases it, the view model's reference expires.
  second.reset();  // the view model does not keep its extension alive
  EXPECT_TRUE(vm->GetExtension().expired());
  vm.reset();
  EXPECT_TRUE(first->GetViewModel().expired());
}

// The extension interface is not this class's first base, so the
// interface sits at another address than the object.
class Counter {
 public:
  // The virtual destructor and the array give this base its own storage at the start of the
  // object, which pushes the interface base to a later address.
  virtual ~Counter() = default;
  int64_t counts[3] = {1, 2, 3};
};
class SecondBaseExtension : public Counter, public RecordingExtension {};

// The handle is made from the derived pointer, so OnViewCreated must convert it to the interface
// with the right address adjustment; the assertion first proves the two addresses differ.
TEST(ExtensionViewModelTest, LinksAnExtensionWhoseInterfaceIsNotItsFirstBase) {
  FakeHost host;
  auto vm = std::make_shared<TestViewModel>();
  auto extension = std::make_shared<SecondBaseExtension>();
  ASSERT_NE(static_cast<void*>(extension.get()),
            static_cast<void*>(static_cast<framework::IExtensionInterface*>(
                extension.get())));
  Variant params;
  // Made from the derived pointer itself, not from the interface.
  params.Set("extension_ptr", Variant::FromWeak(extension));
  vm->OnViewCreated(&params);
  EXPECT_EQ(extension->links, 1);
  EXPECT_EQ(vm->GetExtension().lock().get(),
            static_cast<framework::IExtensionInterface*>(extension.get()));
  EXPECT_EQ(extension->GetViewModel().lock(), vm);
}

// Each state keeps the kind of its initial value: a false stays a boolean, a null stays null, and
// a map comes back equal.
TEST(CreateStateTest, HoldsTheInitialValueWithItsKind) {
  auto flag = framework::StatefulViewModel::CreateState(false);
  EXPECT_TRUE(flag->Get().IsBoolean());
  EXPECT_FALSE(flag->Get().AsBoolean());
  auto value = framework::StatefulViewModel::CreateState(Variant());
  EXPECT_TRUE(value->Get().IsNull());
  Variant map;
  map.Set("k", 1);
  auto copy = framework::StatefulViewModel::CreateState(map);
  EXPECT_EQ(copy->Get(), map);
}

}  // namespace
}  // namespace advertisements
