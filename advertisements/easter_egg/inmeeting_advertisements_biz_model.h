// The business model of the in-meeting easter egg: holds the one
// advertisement that may show in the current meeting, the switches that allow
// it, the flags of conflicting meeting activity, and the one timer that paces
// the show.
#ifndef ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_BIZ_MODEL_H_
#define ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_BIZ_MODEL_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "advertisements/easter_egg/typed_biz_model_inmeeting_advertisements.h"
#include "base/variant/variant.h"
#include "framework/module/ui_dialog_interceptor.h"
#include "zorvan_common/utils/timer.h"

namespace advertisements {

inline constexpr int kInmeetingAdvertisementsBizModelId = 0x30ac907c;

enum AdvShowState : uint32_t {
  kAdvNoShow = 0,
  kAdvShowToast = 1,
  kAdvShowPendant = 2,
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

 private:
  // Fields marked maybe_unused are read by the show flow, the conflict
  // watch and the intake, which build on this class.
  std::unique_ptr<zorvan_common::utils::timer::ZVTimer> easter_egg_timer_;
  [[maybe_unused]] bool if_forbid_show_eggs_ = false;
  [[maybe_unused]] bool if_host_allow_show_eggs_ = true;
  Variant advertisement_info_;
  [[maybe_unused]] bool is_hit_conflict_ = false;
  [[maybe_unused]] bool alert_view_showing_ = false;
  [[maybe_unused]] bool is_recording_ = false;
  [[maybe_unused]] bool is_solicitude_tips_visible_ = false;
  [[maybe_unused]] bool is_live_stream_on_ = false;
  [[maybe_unused]] bool is_easter_egg_enabled_ = false;
  std::map<std::string, Variant> prestored_app_infos_;
  std::string current_open_app_id_;
  [[maybe_unused]] AdvShowState showing_state_ = kAdvNoShow;
  [[maybe_unused]] bool is_rest_active_ = false;
  [[maybe_unused]] bool is_sign_in_active_ = false;
  [[maybe_unused]] uint64_t meeting_duration_time_ = 0;
  [[maybe_unused]] uint64_t background_enter_time_ = 0;
  [[maybe_unused]] bool has_shown_egg_ = false;
  [[maybe_unused]] bool is_self_screen_sharing_ = false;
  [[maybe_unused]] bool is_web_app_market_open_ = false;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_BIZ_MODEL_H_
