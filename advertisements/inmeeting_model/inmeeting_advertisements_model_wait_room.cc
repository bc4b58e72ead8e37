#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

#include "advertisements/module/log_writer.h"
#include "zorvan_common/utils/meeting_utils.h"

namespace advertisements {

using base::variant::Variant;

// Waiting-room cache ---------------------------------------------------------
// Nothing fills the cache yet: it stays null, and the calls below answer as
// they do for an empty cache.

bool InmeetingAdvertisementsModel::InvokeCallFunGetWaitRoomAdInfo(
    const Variant*, Variant* result) {
  if (!result) return false;
  *result = cache_config_;
  ADV_LOG(6) << "get_wait_room_ad_info:" << cache_config_.ToString();
  return true;
}

bool InmeetingAdvertisementsModel::InvokeCallFunQueryWaitRoomAdInfo(
    const Variant*, Variant*) {
  if (cache_config_.IsMap()) {
    ADV_LOG(6) << "cache is exist, there is no need to repeat requests";
    return false;
  }
  if (zorvan_common::utils::GetCurrentMeetingItem().Size() == 0) {
    ADV_LOG(6) << "meeting_item is empty";
    return false;
  }
  return false;
}

bool InmeetingAdvertisementsModel::InvokeCallFunReportWaitRoomAdInfo(
    const Variant* params, Variant*) {
  if (!params) return false;
  if (zorvan_common::utils::GetCurrentMeetingItem().Size() == 0) {
    ADV_LOG(6) << "meeting_item is empty";
    return false;
  }
  return false;
}

bool InmeetingAdvertisementsModel::InvokeCallFunNotifyWaitRoomAdVisibility(
    const Variant* params, Variant*) {
  FireEvent(kNotifyWaitRoomAdVisibility, params);
  return true;
}

bool InmeetingAdvertisementsModel::InvokeCallFunClearCacheWaitRoomAdInfo(
    const Variant*, Variant*) {
  if (cache_config_.IsMap()) {
    ADV_LOG(6) << "clear cache_config_ for ad";
    cache_config_ = Variant();
  } else {
    ADV_LOG(6) << "cache_config_ is not map";
  }
  return true;
}

// The waiting-room media address is not taken from configuration values yet.
void InmeetingAdvertisementsModel::OnConfigureChange(
    const char*, const char*, const char*, zorvansdk::ConfigureValueState&) {}

// No resource package is asked for yet.
void InmeetingAdvertisementsModel::OnDynamicResUpdateComplete(int32_t,
                                                              const char*,
                                                              const char*,
                                                              const char*) {}

}  // namespace advertisements
