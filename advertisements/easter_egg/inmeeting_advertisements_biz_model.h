// The business model of the in-meeting easter egg: holds the one
// advertisement that may show in the current meeting, the switches that allow
// it, the flags of conflicting meeting activity, and the one timer that paces
// the show.
#ifndef ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_BIZ_MODEL_H_
#define ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_BIZ_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "advertisements/easter_egg/typed_biz_model_inmeeting_advertisements.h"
#include "base/variant/variant.h"
#include "framework/module/ui_dialog_interceptor.h"
#include "zorvan_common/utils/timer.h"
#include "zorvan_common/utils/user_set.h"

namespace advertisements {

inline constexpr int kInmeetingAdvertisementsBizModelId = 0x30ac907c;

// Open ids of the two in-meeting apps whose advertisements wait for their
// own stage instead of counting as a conflict.
inline constexpr char kRestAppOpenId[] = "uyvyku-145843315212783152";
// Eleven decimal digits, set by the build.
extern const char kSignInAppOpenId[];

enum AdvShowState : uint32_t {
  kAdvNoShow = 0,
  kAdvShowToast = 1,
  kAdvShowPendant = 2,
};

// The material formats the egg's pictures come in.
enum EasterEggImageFormat : uint32_t {
  kEasterEggImageFormatNone = 0,
  kEasterEggImageFormatPng = 1,
  kEasterEggImageFormatJpeg = 2,
  kEasterEggImageFormatGif = 3,
  kEasterEggImageFormatApng = 4,
  kEasterEggImageFormatQmv = 5,
};

class InmeetingAdvertisementsBizModel
    : public TypedBizModel::InmeetingAdvertisements::ModelImpl,
      public framework::module::IUIDialogInterceptor {
 public:
  InmeetingAdvertisementsBizModel();
  ~InmeetingAdvertisementsBizModel() override;

  void Init() override;
  void UnInit() override;

  bool InvokeOpenAdvertisements(const Variant* params,
                                Variant* result) override;
  bool InvokeConfirmOpenThirdApp(const Variant* params,
                                 Variant* result) override;
  bool InvokeClickCloseEasterEgg(const Variant* params,
                                 Variant* result) override;
  bool InvokeEasterEggAnimationDidEnd(const Variant* params,
                                      Variant* result) override;
  bool InvokeAlertViewDidShow(const Variant* params, Variant* result) override;

  void OnDialogInterceptA(void* dialog) override;
  void OnDialogInterceptB(void* dialog) override;

  void StopEasterEggTimer();

  // Shared with the egg's view, which draws the pictures.
  static EasterEggImageFormat ConvertImgFmtStrToFmt(const std::string& fmt);

 private:
  // One event of a model and the member that takes it; `own` rows name the
  // module's own models, the others the host's.
  using EventHandler =
      void (InmeetingAdvertisementsBizModel::*)(const Variant*);
  struct EventRow {
    int model_id;
    bool own;
    unsigned event;
    EventHandler handler;
  };
  // Each run of rows of one model looks the model up afresh. False, with the
  // rows before it subscribed, where a run's provider is missing.
  bool SubscribeEventRows(const EventRow* rows, size_t count);

  // Lifecycle and switches.
  void InitAbility();
  bool ReadEasterEggEnabled() const;
  bool SwitchesAllowEgg() const;
  // Why no egg may show in this meeting now (one was shown, the switches or
  // the host forbid it), as the line the caller writes; null when one may.
  const char* WhyNoEggNow() const;
  void OnEventControlConfigChanged(const Variant* payload);
  void OnEventJoinComplete(const Variant* payload);
  void OnEventLeaveComplete(const Variant* payload);
  void OnEventHideEggAndQueryWaitRoomAd(const Variant* payload);
  void OnEventQueryWaitRoomAd(const Variant* payload);
  void OnEventCommonSettingForKeyChanged(const Variant* payload);
  void OnEventReloadHostAbility(const Variant* payload);
  void OnEventMeetingDurationUpdate(const Variant* payload);

  // Intake and the app-box answers.
  void OnEventOnReceiveAdvertisementInfo(const Variant* payload);
  void OnEventOnAdvertisementMaterialDownloadComplete(const Variant* payload);
  void OnEventDeleteAdvertisementInfo(const Variant* payload);
  void OnEventQueryAppboxThirdAppInfoSuccess(const Variant* payload);
  void OnEventQueryAppboxThirdAppInfoFailed(const Variant* payload);

  // The conflict watch and the message channel.
  void SubscribeWillConflictBiz();
  void UnsubscribeWillConflictBiz();
  void OnEventRecordStateChanged(const Variant* payload);
  void OnEventScreenShareComplete(const Variant* payload);
  void OnEventCooperationStatusChanged(const Variant* payload);
  void OnEventOpenWebAppMarket(const Variant* payload);
  void OnEventTranscriptionOpenStateUpdate(const Variant* payload);
  void OnEventInDriveModeChanged(const Variant* payload);
  void OnEventTogetherModeInfoChange(const Variant* payload);
  void OnEventSolicitudeTipsVisibleChanged(const Variant* payload);
  void OnEventLiveInfoChanged(const Variant* payload);
  void OnEventBreakoutRoomStateUpdate(const Variant* payload);
  void OnEventUserUpdate(const Variant* payload);
  void OnEventScreenShareStateChange(const Variant* payload);
  void OnEventWebAppClosed(const Variant* payload);
  void OnEventSidebarAppOpened(const Variant* payload);
  void OnEventSidebarAppClosed(const Variant* payload);
  void OnEventSetVmsLifecycleState(const Variant* payload);
  void OnEventMsgChannelDataReceived(const Variant* payload);
  void ReportMeetingBackgroundKeep(uint64_t duration);

  // The targets a click opens.
  bool OpenAdvertisementsByUrl();
  bool OpenMoxiMiniProgram();
  bool HasValidThirdAppInfo();
  bool OpenAppboxThirdApp();
  bool OpenThirdApp();

  // Display states and their timers.
  enum class RecordValidity { kValid, kNoIds, kEmptyAdType, kOtherAdType };
  RecordValidity CheckAdvertisementRecord() const;
  bool HasValidAdvertisementsEasterEgg();
  bool HasValidEasterEggPendantInfo();
  void ShowEasterEggPendant();
  void HideEasterEgg();
  void PerformHideEasterEgg();
  void EndToastEntryWithMeeting();
  void StartEasterEggToastTimer(uint64_t ms);
  void StartEasterEggPendantTimer(uint64_t ms);
  void OnToastTimerExpired();
  void OnPendantTimerExpired();
  void ClearAdvertisements();

  // Show preparation and activation.
  void PrepareToShowEasterEgg();
  void ActivateShowEasterEgg();
  void OnShowDelayExpired();
  // True while the host reports a meeting; otherwise says so in the log.
  bool CheckInMeeting() const;
  void HandleAppboxThirdAppProcess();
  void InitShowAdvEggsByHostAbility();
  void ReportNoShowForHostDisallow();
  void ReportNoShowForConflictOnLeave();
  void ReportNoShowForPendingOnLeave();
  void QueryWaitRoomAdInfoViaModel();

  // Toast presentation and the client event notice.
  void ShowEasterEggToast();
  bool EnableShowAdvOnSpecificTriggerScene();
  void CleanDiscardedAdvertisementInfo();
  void SendClientEventNotice(int event_type);

  // Conflict checks and the local-recording monitor.
  bool EnableToShowEasterEggNow();
  void StartMonitorLocalRecord();
  void StopMonitorLocalRecord();
  bool IsRecordRunning();
  bool IsCloudRecordRunning();
  bool IsLocalRecordRunning();
  bool IsScreenSharing();
  bool IsHitOpenWebAppConflictExceptRestAndSignIn();
  bool IsTranscriptionOpen();
  bool IsConflictByAppModel1000021();
  bool IsConflictByAppModel691();
  static bool IsUserLocalRecordOn(const Variant& user);

  // Shared lookups and notices.
  void NotifyEasterEggShowingState(bool showing);
  void DiscardedAdvertisementDataReport();
  bool HasCachedThirdAppInfo(const std::string& open_app_id);
  uint64_t GetCurrentMeetingId();
  std::string GetCurrentMeetingType();

  // Conflict reactions.
  void CommonHandleEggHitConflictScenarios(bool hit);
  void TryShowEasterEggAgain();
  void CommonHandleAlertViewDidShow(bool showing);

  unsigned long observer() const {
    return reinterpret_cast<unsigned long>(this);
  }

  std::unique_ptr<zorvan_common::utils::timer::ZVTimer> easter_egg_timer_;
  bool if_forbid_show_eggs_ = false;
  bool if_host_allow_show_eggs_ = true;
  // Cleared with a discarded advertisement; no download sets it and nothing
  // reads it.
  [[maybe_unused]] bool is_material_ready_ = false;
  Variant advertisement_info_;
  bool is_hit_conflict_ = false;
  bool alert_view_showing_ = false;
  bool is_recording_ = false;
  bool is_solicitude_tips_visible_ = false;
  bool is_live_stream_on_ = false;
  bool is_easter_egg_enabled_ = false;
  std::unique_ptr<zorvan_common::utils::UserSet> local_record_user_set_;
  std::map<std::string, Variant> prestored_app_infos_;
  std::string current_open_app_id_;
  AdvShowState showing_state_ = kAdvNoShow;
  bool is_rest_active_ = false;
  bool is_sign_in_active_ = false;
  uint64_t meeting_duration_time_ = 0;
  // Server time at which the client went to the background; 0 in the
  // foreground.
  uint64_t background_enter_time_ = 0;
  bool has_shown_egg_ = false;
  bool is_self_screen_sharing_ = false;
  bool is_web_app_market_open_ = false;
  // The toast was announced and its entry animation has not ended yet; the
  // state is still kAdvNoShow meanwhile.
  bool is_toast_entering_ = false;
  // A hide asked for during the entry animation, performed at its end.
  bool is_hide_pending_ = false;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_BIZ_MODEL_H_
