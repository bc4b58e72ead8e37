#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

#include <cstddef>
#include <map>
#include <utility>

#include "advertisement_path.h"
#include "advertisements/inmeeting_model/advertisement_data_info_parser.h"
#include "advertisements/inmeeting_model/inmeeting_advertisement_service.h"
#include "advertisements/inmeeting_model/no_easter_egg_show_reason.h"
#include "advertisements/inmeeting_model/plugin_in_meeting_query_advertisement_req_info.h"
#include "advertisements/module/host_helpers.h"
#include "advertisements/module/log_writer.h"
#include "framework/module/module_service.h"
#include "util/crypto.h"
#include "util/file.h"
#include "zorvan_common/utils/ability_switch.h"
#include "zorvan_common/utils/analytics.h"
#include "zorvan_common/utils/meeting_utils.h"
#include "zorvansdk/utils/service.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;

constexpr char kAbilityGroup[] = "adv_ability";
constexpr char kMainSwitch[] = "adv_easter_egg_main_switch";
constexpr char kSettingSwitch[] = "advertisements_easter_egg_setting_switch";
constexpr char kToastExposureSwitch[] = "meeting_easteregg_ad_toast_exposure";
constexpr char kReviewSwitch[] = "adv_easter_egg_review_switch";

constexpr char kPushEvent[] = "e#meeting_easteregg_ad_push";

constexpr int kHostMeetingModelId = 514;
constexpr int kCallGetMeetingId = 29;
constexpr int kCallGetMeetingType = 31;

// Both ids of a record call; an absent key, a value of another kind and a
// missing argument all read as "".
void ReadAdvertisementIds(const Variant* params, std::string* task_id,
                          std::string* material_id) {
  if (!params) return;
  *task_id = params->GetString("task_id");
  *material_id = params->GetString("material_id");
}

// The backend reads these numbers as unsigned 64-bit text.
std::string DecimalText(uint64_t value) { return std::to_string(value); }

Variant AdvertisementIdsPayload(const std::string& task_id,
                                const std::string& material_id) {
  Variant payload = Variant::EmptyMap();
  payload.Set("task_id", task_id);
  payload.Set("material_id", material_id);
  return payload;
}

bool HasDownloadAddress(const AdvertisementDataInfo& record) {
  return !record.easter_egg_material_url.empty() ||
         !record.easter_egg_pendant_url.empty();
}

}  // namespace

InmeetingAdvertisementsModel::InmeetingAdvertisementsModel() = default;

InmeetingAdvertisementsModel::~InmeetingAdvertisementsModel() {
  // The host calls UnInit first; a model destroyed without it must still
  // leave no pointer to itself in any service, and must not bring back a
  // service singleton the host has already ended.
  UnregisterPushes();
  if (InMeetingAdvertisementService* service =
          InMeetingAdvertisementService::GetExistingInstance()) {
    service->ClearDelegate(this);
  }
  RemoveFromHostServices();
}

void InmeetingAdvertisementsModel::Init() {
  if (zorvansdk::IServerPushService* push =
          zorvansdk::utils::service::GetServerPushService()) {
    push->RegisterXmppCommonPushDelegate(kAdvertisementPushType, this);
    push->RegisterXmppCommonPushDelegate(kAdvertisementWithdrawPushType, this);
  }
  InMeetingAdvertisementService::GetInstance()->SetDelegate(this);
  util::applifecycle::AddAppLifecycleListener(this);
}

void InmeetingAdvertisementsModel::UnInit() {
  UnregisterPushes();
  InMeetingAdvertisementService::GetInstance()->SetDelegate(nullptr);
  RemoveFromHostServices();
}

void InmeetingAdvertisementsModel::UnregisterPushes() {
  if (zorvansdk::IServerPushService* push =
          zorvansdk::utils::service::GetServerPushService()) {
    push->UnregisterXmppCommonPushDelegate(kAdvertisementPushType, this);
    push->UnregisterXmppCommonPushDelegate(kAdvertisementWithdrawPushType,
                                           this);
  }
}

void InmeetingAdvertisementsModel::RemoveFromHostServices() {
  if (zorvansdk::DynamicResService* resources =
          zorvansdk::utils::service::GetDynamicResService()) {
    resources->RemoveDynamicResDelegate(this);
  }
  // No download is cancelled; a completion still in flight just no longer
  // reaches this model.
  if (zorvansdk::IImageDownloadService* downloads =
          zorvansdk::utils::service::GetImageDownloadService()) {
    downloads->RemoveDownloadDelegate(this);
  }
  util::applifecycle::RemoveAppLifecycleListener(this);
}

bool InmeetingAdvertisementsModel::Call(int id, const Variant* params,
                                        Variant* result) {
  switch (id) {
    case kInvokeCallGetAdvertisementInfo:
      return InvokeCallGetAdvertisementInfo(params, result);
    case kInvokeCallDeleteAdvertisementInfo:
      return InvokeCallDeleteAdvertisementInfo(params, result);
    case kInvokeCallFunMakeClientEventNotice:
      return InvokeCallFunMakeClientEventNotice(params, result);
    case kInvokeCallFunGetWaitRoomAdInfo:
      return InvokeCallFunGetWaitRoomAdInfo(params, result);
    case kInvokeCallFunQueryWaitRoomAdInfo:
      return InvokeCallFunQueryWaitRoomAdInfo(params, result);
    case kInvokeCallFunReportWaitRoomAdInfo:
      return InvokeCallFunReportWaitRoomAdInfo(params, result);
    case kInvokeCallFunNotifyWaitRoomAdVisibility:
      return InvokeCallFunNotifyWaitRoomAdVisibility(params, result);
    case kInvokeCallFunClearCacheWaitRoomAdInfo:
      return InvokeCallFunClearCacheWaitRoomAdInfo(params, result);
    default:
      return false;
  }
}

void InmeetingAdvertisementsModel::OnAppStateChanged(int64_t) {}

void InmeetingAdvertisementsModel::OnAppWillQuit() {}

// Pushes ---------------------------------------------------------------------

void InmeetingAdvertisementsModel::OnXmppCommonPushResult(
    int32_t push_type, const JsonValue& payload) {
  if (push_type != kAdvertisementPushType &&
      push_type != kAdvertisementWithdrawPushType) {
    return;
  }
  if (!payload.IsObject()) {
    ADV_LOG(6) << "In Meeting Advertisement parse data error, not JsonObject";
    return;
  }
  ADV_LOG(6) << "adv_ push received : " << payload.ToStyledString();

  AdvertisementPushInfo info;
  info.task_id = payload["task_id"].AsString();
  info.material_id = payload["material_id"].AsString();
  const int64_t tc_type = payload["tc_type"].AsInteger();

  if (push_type == kAdvertisementPushType) {
    HandleAdvertisementPush(info, tc_type);
  } else {
    HandleWithdrawPush(info);
  }
}

void InmeetingAdvertisementsModel::HandleAdvertisementPush(
    const AdvertisementPushInfo& info, int64_t tc_type) {
  // Counted before any switch is read, so refused pushes show in the counts.
  ReportEasterEggAdPush(info, tc_type);

  if (!GetConfigBool(kAbilityGroup, kMainSwitch, false)) {
    ReportNoEasterEggShowReason(kNoShowMainSwitchOff, info.task_id);
    return;
  }
  if (GetConfigBool(kAbilityGroup, kSettingSwitch, false)) {
    ReportNoEasterEggShowReason(kNoShowSettingSwitchOn, info.task_id);
    return;
  }
  const bool toast_exposure =
      GetConfigBool(kAbilityGroup, kToastExposureSwitch, false);
  if (!toast_exposure) {
    ReportNoEasterEggShowReason(kNoShowToastExposureOff, info.task_id);
    return;
  }
  const bool under_review =
      zorvan_common::utils::abilityswitch::IsUnderReviewByStore();
  if (!GetConfigBool(kAbilityGroup, kReviewSwitch, false) || under_review) {
    ReportNoEasterEggShowReason(kNoShowReviewSwitch, info.task_id);
    return;
  }

  // Outside a meeting the query still goes out, with meeting id 0.
  uint64_t meeting_id = 0;
  zorvan_common::utils::GetMeetingId(meeting_id);
  PluginInMeetingQueryAdvertisementReqInfo request;
  request.task_id = info.task_id;
  request.material_id = info.material_id;
  request.meeting_id = DecimalText(meeting_id);
  request.tc_type = DecimalText(static_cast<uint64_t>(tc_type));
  InMeetingAdvertisementService::GetInstance()->QueryAdvertisementConfig(
      request);
  ADV_LOG(6) << "adv_ push received, ab test value : " << toast_exposure;
}

void InmeetingAdvertisementsModel::HandleWithdrawPush(
    const AdvertisementPushInfo& info) {
  if (!DeleteAdvertisementDataInfo(info.task_id, info.material_id)) return;
  ADV_LOG(6) << "delete t_id: " << info.task_id
             << ", m_id: " << info.material_id;
  ReportNoEasterEggShowReason(kNoShowWithdrawn, info.task_id);
  const Variant payload =
      AdvertisementIdsPayload(info.task_id, info.material_id);
  FireEvent(kDeleteAdvertisementInfo, &payload);
}

void InmeetingAdvertisementsModel::ReportEasterEggAdPush(
    const AdvertisementPushInfo& info, int64_t tc_type) {
  std::map<std::string, std::string> properties;
  properties["task_id"] = info.task_id;
  properties["show_reason"] = DecimalText(static_cast<uint64_t>(tc_type));
  // The meeting's own model, not the query's source of the meeting id.
  if (framework::ModelImpl* meeting =
          framework::module::GetAppModuleModel(kHostMeetingModelId)) {
    Variant id_answer;
    if (meeting->Call(kCallGetMeetingId, nullptr, &id_answer) &&
        id_answer.IsMap() && id_answer.Has("meeting_id")) {
      properties["meeting_id"] =
          DecimalText(id_answer.Get("meeting_id")->AsUint64());
    }
    Variant type_answer;
    if (meeting->Call(kCallGetMeetingType, nullptr, &type_answer) &&
        type_answer.IsMap() && type_answer.Has("meeting_type")) {
      properties["meeting_type"] = type_answer.GetString("meeting_type");
    }
  }
  zorvan_common::utils::analytics::LogEventWithProperties(
      kPushEvent, std::move(properties));
}

bool InmeetingAdvertisementsModel::DeleteAdvertisementDataInfo(
    const std::string& task_id, std::string material_id) {
  ADV_LOG(6) << "task_id=" << task_id << " material_id=" << material_id;
  bool removed = false;
  for (size_t i = advertisement_list_.size(); i-- > 0;) {
    const AdvertisementDataInfo& record = advertisement_list_[i];
    if (record.task_id != task_id || record.material_id != material_id) {
      continue;
    }
    const std::string removed_task_id = record.task_id;
    advertisement_list_.erase(advertisement_list_.begin() +
                              static_cast<std::ptrdiff_t>(i));
    ADV_LOG(6) << "deleted " << removed_task_id;
    removed = true;
  }
  ADV_LOG(6) << "delete res=" << removed;
  return removed;
}

// Query replies --------------------------------------------------------------

void InmeetingAdvertisementsModel::OnResponseQueryAdvertisementConfigComplete(
    const std::string& task_id, bool success, const std::string& msg,
    const JsonValue* data) {
  ADV_LOG(6) << "adv_ material query res: "
             << (data ? data->AsString() : std::string());
  if (!success) {
    ReportNoEasterEggShowReason(kNoShowMaterialFailed, task_id);
    ADV_LOG(3) << "query advertisement material data error:" << success
               << ", msg:" << msg << ", task id: " << task_id;
    return;
  }

  AdvertisementDataInfo record;
  const int no_show = ParseAdvertisementResponse(task_id, data, &record);
  if (no_show != 0) {
    ReportNoEasterEggShowReason(no_show, task_id);
    return;
  }

  // One advertisement's pictures at a time; later ones wait in the queue.
  if (downloading_material_url_.empty() && downloading_pendant_url_.empty()) {
    const bool material_started = DownloadAdvertisementMaterial(
        record.easter_egg_material_url, record.easter_egg_material_md5,
        record.easter_egg_material_fmt);
    const bool pendant_started = DownloadAdvertisementPendant(
        record.easter_egg_pendant_url, record.easter_egg_pendant_md5,
        record.easter_egg_pendant_fmt);
    downloading_task_id_ =
        material_started || pendant_started ? record.task_id : std::string();
  }

  Variant map;
  AdvertisementDataInfoToVariant(record, &map);
  ADV_LOG(6) << "adv_ fire advertisement info: "
             << framework::VariantToString(map);
  FireEvent(kOnReceiveAdvertisementInfo, &map);

  // A record without any address would never leave the queue and would hold
  // back every record behind it.
  const bool queue_for_download = HasDownloadAddress(record);
  advertisement_list_.push_back(record);
  if (queue_for_download) download_list_.push_back(std::move(record));
}

// Downloads ------------------------------------------------------------------

bool InmeetingAdvertisementsModel::StartDownload(
    zorvansdk::IImageDownloadService* service, const std::string& url,
    const std::string& md5, const char* exists_text, std::string* slot_url,
    std::string* slot_fmt) {
  const char* dir_text = GetAdvertisementPath();
  const std::string dir = dir_text ? dir_text : "";
  if (dir.empty()) {
    // Never a download into the working directory.
    ADV_LOG(1) << "adv_ no advertisement directory, not downloaded: " << url;
    slot_url->clear();
    slot_fmt->clear();
    return false;
  }
  util::file::EnsureDirExist(dir);
  const std::string path = util::file::MakeFilePath(
      dir, util::crypto::Md5(url.data(), url.size()));
  if (util::file::IsFileExist(path)) {
    ADV_LOG(6) << exists_text << path;
    util::file::RemoveFile(path);
  }
  if (service->StartImageDownload(url.c_str(), path.c_str(), md5.c_str(), 0,
                                  this, 0) <= 0) {
    // Refused: no completion will come, so the slot must not wait for one.
    ADV_LOG(1) << "adv_ download not started: " << url;
    slot_url->clear();
    slot_fmt->clear();
    return false;
  }
  return true;
}

bool InmeetingAdvertisementsModel::DownloadAdvertisementMaterial(
    const std::string& url, const std::string& md5, const std::string& fmt) {
  zorvansdk::IImageDownloadService* service =
      zorvansdk::utils::service::GetImageDownloadService();
  if (!service) return false;
  downloading_material_url_ = url;
  downloading_material_fmt_ = fmt;
  ADV_LOG(6) << "adv_ downloading material url: " << url << ", md5 : " << md5;
  if (url.empty()) {
    ADV_LOG(6) << "adv_ no need to download";
    return false;
  }
  return StartDownload(service, url, md5, "adv_ material exists , path is: ",
                       &downloading_material_url_, &downloading_material_fmt_);
}

bool InmeetingAdvertisementsModel::DownloadAdvertisementPendant(
    const std::string& url, const std::string& md5, const std::string& fmt) {
  zorvansdk::IImageDownloadService* service =
      zorvansdk::utils::service::GetImageDownloadService();
  if (!service) return false;
  downloading_pendant_url_ = url;
  downloading_pendant_fmt_ = fmt;
  ADV_LOG(6) << "adv_ downloading pendant url: " << url << ", md5 : " << md5;
  if (url.empty()) {
    ADV_LOG(6) << "adv_ no need to download";
    return false;
  }
  if (url == downloading_material_url_) {
    // Two downloads into one file would fight over it; the material's
    // completion, which carries the same address, ends both slots.
    ADV_LOG(6) << "adv_ pendant shares the material download: " << url;
    return true;
  }
  return StartDownload(service, url, md5, "adv_ pendant exists , path is: ",
                       &downloading_pendant_url_, &downloading_pendant_fmt_);
}

void InmeetingAdvertisementsModel::OnImageDownloadComplete(
    int32_t code, const char* url_text, const char* path_text) {
  const std::string url = url_text ? url_text : "";
  const std::string path = path_text ? path_text : "";
  // No download is ever started for an empty address, so an empty one
  // matches no slot and no record: taken as a slot's, it would write this
  // path into every record without that picture.
  const bool addressed = !url.empty();

  if (addressed && url == downloading_material_url_) {
    // A "qmv" material counts as downloaded whatever the service says.
    if (downloading_material_fmt_ == "qmv" || code == 0) {
      ADV_LOG(6) << "adv_ download finish material code : " << code
                 << " url: " << url << ", path : " << path;
      const bool updated = UpdateAdvertisementDataInfoByMaterialUrl(url, path);
      ADV_LOG(6) << "update res=" << updated;
    } else {
      ADV_LOG(1) << "download fail: " << url;
      ReportNoEasterEggShowReason(kNoShowMaterialFailed, downloading_task_id_);
    }
    downloading_material_url_.clear();
    downloading_material_fmt_.clear();
  }
  // A pendant that shares the material's address rode on the same download,
  // so that one completion ends both slots here.
  if (addressed && url == downloading_pendant_url_) {
    if (downloading_pendant_fmt_ == "qmv" || code == 0) {
      ADV_LOG(6) << "adv_ download finish pendant code : " << code
                 << " url: " << url << ", path: " << path;
      const bool updated = UpdateAdvertisementDataInfoByPendantUrl(url, path);
      ADV_LOG(6) << "update res=" << updated;
    } else {
      ADV_LOG(1) << "download fail: " << url;
      ReportNoEasterEggShowReason(kNoShowMaterialFailed, downloading_task_id_);
    }
    downloading_pendant_url_.clear();
    downloading_pendant_fmt_.clear();
  }

  // The advertisement is over only once both of its pictures are.
  if (!downloading_material_url_.empty() || !downloading_pendant_url_.empty()) {
    return;
  }

  std::string finished_task_id;
  std::string finished_material_id;
  for (auto it = download_list_.begin(); addressed && it != download_list_.end();
       ++it) {
    if (it->easter_egg_material_url != url &&
        it->easter_egg_pendant_url != url) {
      continue;
    }
    finished_task_id = it->task_id;
    finished_material_id = it->material_id;
    download_list_.erase(it);
    ADV_LOG(6) << "adv_ download finish advertisement"
               << " task id : " << finished_task_id
               << ", material id : " << finished_material_id
               << ", download list size: " << download_list_.size();
    downloading_task_id_.clear();
    break;
  }

  const Variant payload =
      AdvertisementIdsPayload(finished_task_id, finished_material_id);
  FireEvent(kOnAdvertisementMaterialDownloadComplete, &payload);

  ADV_LOG(6) << "adv_ download list size : " << download_list_.size();
  if (download_list_.empty()) return;

  ADV_LOG(6) << "adv_ begin to download next one";
  // The head stays queued until a completion of its own erases it.
  const AdvertisementDataInfo& next = download_list_.front();
  const bool material_started = DownloadAdvertisementMaterial(
      next.easter_egg_material_url, next.easter_egg_material_md5,
      next.easter_egg_material_fmt);
  const bool pendant_started = DownloadAdvertisementPendant(
      next.easter_egg_pendant_url, next.easter_egg_pendant_md5,
      next.easter_egg_pendant_fmt);
  downloading_task_id_ =
      material_started || pendant_started ? next.task_id : std::string();
}

bool InmeetingAdvertisementsModel::UpdateAdvertisementDataInfoByMaterialUrl(
    const std::string& url, const std::string& path) {
  ADV_LOG(6) << "url=" << url << " path=" << path;
  bool updated = false;
  for (AdvertisementDataInfo& record : advertisement_list_) {
    if (record.easter_egg_material_url != url) continue;
    record.easter_egg_material_local_path = path;
    ADV_LOG(6) << "updated " << record.task_id;
    updated = true;
  }
  return updated;
}

bool InmeetingAdvertisementsModel::UpdateAdvertisementDataInfoByPendantUrl(
    const std::string& url, const std::string& path) {
  ADV_LOG(6) << "url=" << url << " path=" << path;
  bool updated = false;
  for (AdvertisementDataInfo& record : advertisement_list_) {
    if (record.easter_egg_pendant_url != url) continue;
    record.easter_egg_pendant_local_path = path;
    ADV_LOG(6) << "updated " << record.task_id;
    updated = true;
  }
  return updated;
}

// Record calls ---------------------------------------------------------------

bool InmeetingAdvertisementsModel::InvokeCallGetAdvertisementInfo(
    const Variant* params, Variant* result) {
  std::string task_id;
  std::string material_id;
  ReadAdvertisementIds(params, &task_id, &material_id);
  if (task_id.empty() || material_id.empty()) {
    ADV_LOG(3) << "task id empty : " << task_id
               << "material id empty: " << material_id;
    return false;
  }
  if (!result) {
    ADV_LOG(3) << "adv_ get advertisement info without a result holder, "
                  "task id : "
               << task_id;
    return false;
  }
  ADV_LOG(6) << "task id : " << task_id << "material id : " << material_id;
  for (const AdvertisementDataInfo& record : advertisement_list_) {
    if (record.task_id != task_id || record.material_id != material_id) {
      continue;
    }
    AdvertisementDataInfoToVariant(record, result);
    ADV_LOG(6) << "adv_ get advertisement info: "
               << framework::VariantToString(result);
    return true;
  }
  return false;
}

bool InmeetingAdvertisementsModel::InvokeCallDeleteAdvertisementInfo(
    const Variant* params, Variant*) {
  std::string task_id;
  std::string material_id;
  ReadAdvertisementIds(params, &task_id, &material_id);
  if (task_id.empty() || material_id.empty()) {
    ADV_LOG(3) << "task id empty : " << task_id
               << "material id empty: " << material_id;
    return false;
  }
  return DeleteAdvertisementDataInfo(task_id, material_id);
}

}  // namespace advertisements
