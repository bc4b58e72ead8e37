// The module's models, extensions and view models as the shell builds them:
// ids, typed dispatch, the links between an extension and its view model,
// and the subscriptions made at construction.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "advertisements/easter_egg/advertisements_easter_egg_extension.h"
#include "advertisements/easter_egg/inmeeting_advertisements_biz_model.h"
#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"
#include "advertisements/easter_egg/typed_biz_model_inmeeting_advertisements.h"
#include "advertisements/home_banner/operating_banner_extension.h"
#include "advertisements/home_banner/operating_banner_view_model.h"
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/waiting_room/advertisements_wait_room_extension.h"
#include "advertisements/waiting_room/wait_room_ad_view_model.h"
#include "base/future/future_client.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fake_host.h"

namespace advertisements {
namespace {

using base::variant::Variant;
using host::testing::FakeHost;
namespace typed = TypedBizModel::InmeetingAdvertisements;

// Subscription counts are keyed by this integer form of an address, so the counts below only match
// if an object registered under its own address.
unsigned long ObserverOf(const void* object) {
  return reinterpret_cast<unsigned long>(object);
}

// Records which typed operation ran, with what, and answers `answer`.
class RecordingTypedModel : public typed::ModelImpl {
 public:
  // Pointers are kept, not copies, so a test can prove the very params and result objects were
  // passed through; they are read only while those variants still live.
  struct Invocation {
    std::string operation;
    const Variant* params;
    Variant* result;
  };

  // Every override returns this, so a test can check that Call hands the operation's answer
  // straight back.
  bool answer = true;
  std::vector<Invocation> invocations;

  // Each override just reports its own name to Record, so a test sees which of the five operations
  // a dispatched id reached.
  bool InvokeOpenAdvertisements(const Variant* p, Variant* r) override {
    return Record("InvokeOpenAdvertisements", p, r);
  }
  bool InvokeConfirmOpenThirdApp(const Variant* p, Variant* r) override {
    return Record("InvokeConfirmOpenThirdApp", p, r);
  }
  bool InvokeClickCloseEasterEgg(const Variant* p, Variant* r) override {
    return Record("InvokeClickCloseEasterEgg", p, r);
  }
  bool InvokeEasterEggAnimationDidEnd(const Variant* p, Variant* r) override {
    return Record("InvokeEasterEggAnimationDidEnd", p, r);
  }
  bool InvokeAlertViewDidShow(const Variant* p, Variant* r) override {
    return Record("InvokeAlertViewDidShow", p, r);
  }

 private:
  // One entry per call, in call order, appended before the answer is returned.
  bool Record(const char* operation, const Variant* p, Variant* r) {
    invocations.push_back({operation, p, r});
    return answer;
  }
};

// Each typed id must reach exactly one operation and no other, with the caller's params and result
// pointers as given.
TEST(TypedBizModelTest, CallRoutesEachTypedIdToItsOperationUnchanged) {
  const struct {
    int id;
    const char* operation;
  } cases[] = {
      {0x1d483735, "InvokeOpenAdvertisements"},
      {0x3e7eb3fd, "InvokeConfirmOpenThirdApp"},
      {0x088bb338, "InvokeClickCloseEasterEgg"},
      {0x12b9f4c2, "InvokeEasterEggAnimationDidEnd"},
      {0x371572aa, "InvokeAlertViewDidShow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // Both answers are tried, so a Call that returned a fixed value whatever the operation said
    // would fail.
    for (bool answer : {true, false}) {
      RecordingTypedModel model;
      model.answer = answer;
      Variant params;
      params.Set("type", 2u);
      Variant result;
      EXPECT_EQ(model.Call(c.id, &params, &result), answer);
      ASSERT_EQ(model.invocations.size(), 1u);
      EXPECT_EQ(model.invocations[0].operation, c.operation);
      EXPECT_EQ(model.invocations[0].params, &params);
      EXPECT_EQ(model.invocations[0].result, &result);
    }
    // A null parameter is the operation's to judge.
    RecordingTypedModel model;
    // With no params or result, the default answer of true still comes back, and the operation
    // runs once with null.
    EXPECT_TRUE(model.Call(c.id, nullptr, nullptr));
    ASSERT_EQ(model.invocations.size(), 1u);
    EXPECT_EQ(model.invocations[0].params, nullptr);
  }
}

// Zero, one, minus one, the value one above a real id, the untyped invoke id and a notify id must
// all be turned down.
TEST(TypedBizModelTest, OtherIdsAnswerFalseAndRunNothing) {
  RecordingTypedModel model;
  Variant params("x");
  Variant result("untouched");
  for (int id : {0, 1, -1, 0x1d483736, kInvokeCallGetAdvertisementInfo,
                 static_cast<int>(typed::kNotifyShowEasterEggToast)}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(model.Call(id, &params, &result));
  }
  EXPECT_TRUE(model.invocations.empty());
  // The unchanged result shows that an unmatched id writes nothing.
  EXPECT_EQ(result, Variant("untouched"));
}

// A typed id and an unknown id alike get a future that is already resolved to a null variant, and
// neither runs an operation.
TEST(TypedBizModelTest, AsyncCallIsAlreadyResolvedWithNullAndRunsNothing) {
  RecordingTypedModel model;
  Variant params;
  params.Set("type", 1u);
  for (int id : {typed::kInvokeClickCloseEasterEgg, 0}) {
    framework::ModelImpl::Future future = model.AsyncCall(id, &params);
    ASSERT_TRUE(future);
    EXPECT_EQ(future->GetState(), base::future::FutureState::kResolved);
    // The result holds a pointer, so it must be non-null before IsNull can be read.
    ASSERT_NE(future->result().value(), nullptr);
    EXPECT_TRUE(future->result().value()->IsNull());
  }
  EXPECT_TRUE(model.invocations.empty());
}

// SetType stores type as an unsigned 64-bit value, seen both in the serialized text and through
// the static getter.
TEST(TypedBizModelTest, ParameterRecordsCarryTypeAsAnUnsignedNumber) {
  typed::OpenAdvertisementsParams open;
  EXPECT_TRUE(open.IsNull());
  open.SetType(3);
  EXPECT_EQ(open.ToString(), R"({"type":3})");
  EXPECT_EQ(open.Get("type")->GetType(), Variant::kTypeUInt64);
  EXPECT_EQ(typed::OpenAdvertisementsParams::GetType(&open), 3u);

  typed::AdvertisementsUITypeParams ui;
  ui.SetType(2);
  EXPECT_EQ(typed::AdvertisementsUITypeParams::GetType(&ui), 2u);

  Variant null_type;
  null_type.Set("type", Variant());
  Variant other_key;
  other_key.Set("kind", 2);
  // No record, a null value, and a different key are the three ways a record can lack a type; each
  // must read as 0.
  const Variant* const without_type[] = {nullptr, &null_type, &other_key};
  for (const Variant* params : without_type) {
    EXPECT_EQ(typed::OpenAdvertisementsParams::GetType(params), 0u);
    EXPECT_EQ(typed::AdvertisementsUITypeParams::GetType(params), 0u);
  }
}

// The default is used only for a null or missing field. An empty string stays empty, a number
// reads as its text, and the text "7" reads as 7. The text "hello" reads as 0, not as the default
// 9.
TEST(TypedBizModelTest, FieldHelpersDefaultOnlyForNullOrAbsent) {
  Variant record;
  typed::SetStringField(&record, "content", "hello");
  typed::SetUint32Field(&record, "fmt", 4);
  record.Set("empty", "");
  record.Set("null", Variant());
  record.Set("number_text", "7");
  EXPECT_EQ(typed::GetStringField(&record, "content", "d"), "hello");
  EXPECT_EQ(typed::GetStringField(&record, "empty", "d"), "");
  EXPECT_EQ(typed::GetStringField(&record, "null", "d"), "d");
  EXPECT_EQ(typed::GetStringField(&record, "missing", "d"), "d");
  EXPECT_EQ(typed::GetStringField(&record, "fmt", "d"), "4");
  EXPECT_EQ(typed::GetUint32Field(&record, "fmt", 9), 4u);
  EXPECT_EQ(typed::GetUint32Field(&record, "number_text", 9), 7u);
  EXPECT_EQ(typed::GetUint32Field(&record, "null", 9), 9u);
  EXPECT_EQ(typed::GetUint32Field(&record, "content", 9), 0u);
}

// A record stays null until something is set, and its getter gives an empty string meanwhile. The
// expected text lists keys alphabetically although content was set first, so the serialized order
// does not follow the order of the setters.
TEST(TypedBizModelTest, PayloadRecordsAreNullUntilTheirFirstFieldIsSet) {
  typed::EasterEggToastUIData toast;
  EXPECT_TRUE(toast.IsNull());
  EXPECT_EQ(toast.GetAnimationImgPath(), "");
  toast.SetContent("Hello");
  toast.SetContentColor("#000000");
  toast.SetLinkText("More");
  toast.SetLinkTextColor("#0066FF");
  toast.SetBackgroundColor("#FFFFFF");
  toast.SetAnimationImgPath("/ads/m1.png");
  toast.SetAnimationImgFmt(1);
  toast.SetAdvLogoText("AD");
  toast.SetAdvLogoTextColor("#B0B6C333");
  EXPECT_EQ(toast.ToString(),
            R"({"adv_logo_text":"AD","adv_logo_text_color":"#B0B6C333",)"
            R"("animation_img_fmt":1,"animation_img_path":"/ads/m1.png",)"
            R"("background_color":"#FFFFFF","content":"Hello",)"
            R"("content_color":"#000000","link_text":"More",)"
            R"("link_text_color":"#0066FF"})");
  // The image format is stored as unsigned 64-bit, like type.
  EXPECT_EQ(toast.Get("animation_img_fmt")->GetType(), Variant::kTypeUInt64);
  EXPECT_EQ(toast.GetAnimationImgPath(), "/ads/m1.png");

  typed::EasterEggPendantUIData pendant;
  EXPECT_TRUE(pendant.IsNull());
  pendant.SetImgPath("/ads/p1.gif");
  pendant.SetImgFmt(3);
  pendant.SetAdvLogoText("AD");
  pendant.SetAdvLogoTextColor("#FFFFFF");
  EXPECT_EQ(pendant.ToString(),
            R"({"adv_logo_text":"AD","adv_logo_text_color":"#FFFFFF",)"
            R"("img_fmt":3,"img_path":"/ads/p1.gif"})");

  typed::OpenWebPageUIData web;
  web.SetRedirectHref("https://ads.zorvan.test/landing");
  EXPECT_EQ(web.ToString(), R"({"redirect_href":"https://ads.zorvan.test/landing"})");

  typed::OpenMiniProgramUIData mini;
  mini.SetOriginalId("gh_1");
  mini.SetOriginalUrl("pages/index");
  EXPECT_EQ(mini.ToString(),
            R"({"original_id":"gh_1","original_url":"pages/index"})");
}

// Every one of the six notify events gets a subscriber under observer 1 before any sender runs.
TEST(TypedBizModelTest, EachSenderFiresItsEventOnceWithThePayloadGiven) {
  RecordingTypedModel model;
  std::vector<std::pair<unsigned, const Variant*>> fired;
  for (unsigned event :
       {typed::kNotifyShowEasterEggToast, typed::kNotifyShowPendant,
        typed::kNotifyHideEasterEgg, typed::kNotifyOpenWebPage,
        typed::kNotifyOpenMiniProgram, typed::kNotifyShowOpenThirdAppAlert}) {
    // The event is captured by value because the loop variable changes on each pass.
    model.Subscribe(event, 1, [&fired, event](const Variant* payload) {
      fired.push_back({event, payload});
    });
  }
  typed::EasterEggToastUIData toast;
  typed::EasterEggPendantUIData pendant;
  typed::OpenWebPageUIData web;
  typed::OpenMiniProgramUIData mini;
  model.NotifyShowEasterEggToast(&toast);
  model.NotifyShowPendant(&pendant);
  model.NotifyHideEasterEgg();
  model.NotifyOpenWebPage(&web);
  model.NotifyOpenMiniProgram(&mini);
  model.NotifyShowOpenThirdAppAlert(nullptr);
  // The raw ids are written out so that a change to any event constant fails here. The hide sender
  // takes no payload and fires null, and a null given to the alert sender arrives as null.
  const std::vector<std::pair<unsigned, const Variant*>> expected = {
      {0x0c9b8005u, &toast}, {0x0371b075u, &pendant}, {0x449190fcu, nullptr},
      {0x3251ed39u, &web},   {0x194247d0u, &mini},    {0x423a3329u, nullptr}};
  EXPECT_EQ(fired, expected);
}

// The business model dispatches like the typed model, but with real operations: an unknown id is
// refused and the result is left untouched.
TEST(BizModelTest, IsATypedModelAndADialogInterceptor) {
  FakeHost host;
  auto model = std::make_unique<InmeetingAdvertisementsBizModel>();
  EXPECT_EQ(kInmeetingAdvertisementsBizModelId, 0x30ac907c);
  Variant result("untouched");
  EXPECT_FALSE(model->Call(0, nullptr, &result));
  EXPECT_EQ(result, Variant("untouched"));
  framework::ModelImpl::Future future =
      model->AsyncCall(typed::kInvokeOpenAdvertisements, nullptr);
  ASSERT_TRUE(future && future->result().value());
  EXPECT_TRUE(future->result().value()->IsNull());

  // Both interceptor hooks must accept a null dialog.
  framework::module::IUIDialogInterceptor* interceptor = model.get();
  interceptor->OnDialogInterceptA(nullptr);
  interceptor->OnDialogInterceptB(nullptr);
  // With no timer running, stopping must log nothing that mentions stopping.
  model->StopEasterEggTimer();  // none held: silent
  EXPECT_FALSE(host.HasLog("stop"));
  // The model is destroyed through a plain ModelImpl pointer when this pointer leaves scope.
  std::unique_ptr<framework::ModelImpl> as_model = std::move(model);
}

// The advertisement model refuses every id tried here, including a typed easter egg id, and writes
// no result.
TEST(AdvertisementModelTest, AnswersNoCallOutsideItsTable) {
  FakeHost host;
  EXPECT_EQ(kInmeetingAdvertisementsModelId, 0x3455458e);
  std::unique_ptr<framework::ModelImpl> model =
      std::make_unique<InmeetingAdvertisementsModel>();
  Variant result("untouched");
  for (int id : {0, 1, typed::kInvokeOpenAdvertisements}) {
    EXPECT_FALSE(model->Call(id, nullptr, &result));
  }
  EXPECT_EQ(result, Variant("untouched"));
}

// The host's order: build the extension, build the view model of the type it
// names, then link them through "extension_ptr".
TEST(ExtensionSkeletonTest, EachExtensionNamesItsViewModelAndLinksWithIt) {
  FakeHost host;
  const struct {
    const char* name;
    std::function<std::shared_ptr<framework::IExtensionInterface>()> extension;
    std::function<std::shared_ptr<framework::StatefulViewModel>()> view_model;
    int view_model_type;
  } cases[] = {
      {"easter egg", [] { return std::make_shared<AdvertisementsEasterEggExtension>(); },
       [] { return std::make_shared<InmeetingAdvertisementsViewModel>(); },
       0x22aa417a},
      {"home banner", [] { return std::make_shared<OperatingBannerExtension>(); },
       [] { return std::make_shared<OperatingBannerViewModel>(); }, 0x1c472727},
      {"wait room", [] { return std::make_shared<AdvertisementsWaitRoomExtension>(); },
       [] { return std::make_shared<WaitRoomAdViewModel>(); }, 0x163bc7f4},
  };
  // Each extension must report its view model's type and the module's runtime, start with a hidden
  // item, and end up linked to the view model made from that type.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<framework::IExtensionInterface> extension = c.extension();
    EXPECT_EQ(extension->GetViewModelType(), c.view_model_type);
    // This compares against the module's accessor, not a fixed value, so it holds whether or not a
    // runtime is active.
    EXPECT_EQ(extension->GetModuleRuntime(), GetAdvertisementsModuleRuntime());
    // OnInit is given no params and must still leave an item with a visible field.
    extension->OnInit(nullptr);

    // Every contribution starts hidden.
    Variant item = extension->GetItem();
    ASSERT_TRUE(item.Has("visible"));
    EXPECT_EQ(*item.Get("visible"), Variant(false));

    std::shared_ptr<framework::StatefulViewModel> view_model = c.view_model();
    Variant params;
    // A weak handle is passed, so the view model cannot keep the extension alive.
    params.Set("extension_ptr", Variant::FromWeak(extension));
    view_model->OnViewCreated(&params);
    // The link is read back through ExtensionImpl, whose GetViewModel shows that the view model
    // called SetViewModel on the extension.
    auto* impl = static_cast<framework::extension::ExtensionImpl*>(extension.get());
    EXPECT_EQ(impl->GetViewModel().lock(), view_model);
    extension->OnUninit();
  }
}

// The view model also serves as the ability config delegate; a change that arrives before any
// extension is linked must pass without harm and leave the extension unset.
TEST(ExtensionSkeletonTest, WaitRoomViewModelIsAlsoAnAbilityConfigListener) {
  auto view_model = std::make_shared<WaitRoomAdViewModel>();
  zorvansdk::IAbilityConfigDelegate* delegate = view_model.get();
  delegate->OnAbilityConfigChanged(zorvansdk::AbilityConfigKey(
      "operating_activitie", "operating_activities_dark_mode_mask_color", false));
  EXPECT_TRUE(view_model->GetExtension().expired());
}

// Building the extension alone subscribes it to events 0, 1 and 2 of host model 10053, one
// subscription each; destroying it must remove all three.
TEST(OperatingBannerExtensionTest, ListensToTheHostsOperatingContentUntilDestroyed) {
  FakeHost host;
  host::testing::FakeModel& content = host.Model(10053);
  auto extension = std::make_unique<OperatingBannerExtension>();
  const unsigned long observer = ObserverOf(extension.get());
  EXPECT_EQ(content.SubscriptionCountOf(observer), 3u);
  for (unsigned event : {0u, 1u, 2u}) EXPECT_EQ(content.SubscriberCount(event), 1u);
  // An event reaches the extension without harm before OnInit.
  Variant payload;
  payload.Set("bm_id", -1);
  for (unsigned event : {0u, 1u, 2u}) content.Fire(event, payload);
  // A payload-less event checks that a null payload is handled too.
  content.FireWithoutPayload(0);

  Variant item = extension->GetItem();
  // Events handled before OnInit still update bm_id, but the item stays hidden.
  EXPECT_EQ(*item.Get("bm_id"), Variant(-1));
  EXPECT_EQ(*item.Get("visible"), Variant(false));

  // No OnUninit is called, so the subscriptions must be removed by the destructor itself.
  extension.reset();
  EXPECT_EQ(content.SubscriptionCountOf(observer), 0u);
  EXPECT_EQ(content.TotalSubscriptionCount(), 0u);
  EXPECT_EQ(host.CountLogs("~OperatingBannerExtension"), 1u);
}

// Here host model 10053 is never registered, yet construction, ShouldShow, OnUninit and
// destruction all still work.
TEST(OperatingBannerExtensionTest, IsMadeWithoutTheHostModel) {
  FakeHost host;
  auto extension = std::make_unique<OperatingBannerExtension>();
  EXPECT_FALSE(extension->ShouldShow());
  extension->OnUninit();
  EXPECT_TRUE(host.HasLog("OperatingBannerExtension unInit"));
  extension.reset();
  EXPECT_TRUE(host.HasLog("~OperatingBannerExtension"));
}

// With no runtime active, nothing is subscribed, even though a host model is registered under the
// advertisement model's id.
TEST(WaitRoomExtensionTest, WithoutModuleRuntimeSubscribesToNothing) {
  FakeHost host;
  ASSERT_EQ(GetAdvertisementsModuleRuntime(), nullptr);
  // The advertisement model is the module's own: a host model of that id
  // is never taken for it.
  host::testing::FakeModel& impostor = host.Model(kInmeetingAdvertisementsModelId);
  auto extension = std::make_unique<AdvertisementsWaitRoomExtension>();
  EXPECT_EQ(impostor.TotalSubscriptionCount(), 0u);
  extension.reset();
}

// Once a runtime is created and activated, the extension finds it, subscribes once to the
// visibility event of the runtime's own advertisement model, and unsubscribes when destroyed.
TEST(WaitRoomExtensionTest, FollowsTheAdvertisementModelsVisibilityWhileAlive) {
  FakeHost host;
  Activate();
  framework::module::IModuleRuntime* runtime =
      host::CreateAndActivateRuntime("advertisements");
  ASSERT_NE(runtime, nullptr);
  framework::ModelImpl* model =
      runtime->GetModelProvider()->ModelOf(kInmeetingAdvertisementsModelId);
  ASSERT_NE(model, nullptr);

  auto extension = std::make_unique<AdvertisementsWaitRoomExtension>();
  EXPECT_EQ(extension->GetModuleRuntime(), runtime);
  const unsigned long observer = ObserverOf(extension.get());
  EXPECT_EQ(model->SubscriptionCountOf(observer), 1u);
  EXPECT_EQ(model->SubscriberCount(0x24f37407), 1u);
  Variant visibility;
  visibility.Set("WaitRoomAdUiDataFields_kBooleanShowAdvertisement", true);
  // The visibility event is fired through the runtime's model, so the extension's handler runs
  // while the extension is alive.
  model->FireEvent(kNotifyWaitRoomAdVisibility, &visibility);

  extension.reset();
  EXPECT_EQ(model->SubscriptionCountOf(observer), 0u);
  // This ends the activation, so other tests start where the module runtime accessor is expected
  // to be null.
  Deactivate();
}

}  // namespace
}  // namespace advertisements
