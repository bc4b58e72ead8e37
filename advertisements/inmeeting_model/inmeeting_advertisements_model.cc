/*
 * Receives advertisement pushes, queries each advertisement's material, keeps the records,
 * downloads their pictures and serves the host's record and waiting-room calls. A push passes a
 * chain of config switches, then its query goes through InMeetingAdvertisementService and the
 * reply arrives here as a delegate call, where it is parsed, announced by an event, stored in
 * advertisement_list_ and, when it has picture addresses, queued in download_list_. Pictures
 * download one advertisement at a time through two slots, material and pendant; each completion
 * writes local paths into the records and moves on to the next queued record. The waiting-room
 * advertisement is queried by business id into cache_config_, whose local picture and video paths
 * come only from a resource package. Init registers the model with the push, query and lifecycle
 * services, and UnInit and the destructor remove it from all of them.
 */
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "advertisement_path.h"
#include "advertisements/inmeeting_model/advertisement_data_info_parser.h"
#include "advertisements/inmeeting_model/advertisements_service.h"
#include "advertisements/inmeeting_model/log_json_text.h"
#include "advertisements/inmeeting_model/material_answer_reader.h"
#include "advertisements/inmeeting_model/material_download_slots.h"
#include "advertisements/inmeeting_model/package_path.h"
#include "advertisements/inmeeting_model/inmeeting_advertisement_service.h"
#include "advertisements/inmeeting_model/no_easter_egg_show_reason.h"
#include "advertisements/inmeeting_model/plugin_in_meeting_query_advertisement_req_info.h"
#include "advertisements/module/host_helpers.h"
#include "advertisements/module/log_writer.h"
#include "advertisements/waiting_room/util.h"
#include "framework/module/module_service.h"
#include "util/crypto.h"
#include "util/file.h"
#include "zorvan_common/utils/ability_switch.h"
#include "zorvan_common/utils/analytics.h"
#include "zorvan_common/utils/business_report.h"
#include "zorvan_common/utils/meeting_utils.h"
#include "zorvansdk/dynamic_res_service.h"
#include "zorvansdk/utils/service.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;

// Every switch is read with a default of false: a missing main, toast or review switch refuses a
// push, while a missing setting switch lets it through.
constexpr char kAbilityGroup[] = "adv_ability";
constexpr char kMainSwitch[] = "adv_easter_egg_main_switch";
constexpr char kSettingSwitch[] = "advertisements_easter_egg_setting_switch";
constexpr char kToastExposureSwitch[] = "meeting_easteregg_ad_toast_exposure";
constexpr char kReviewSwitch[] = "adv_easter_egg_review_switch";

// The analytics event logged for every advertisement push, whether or not it is refused later.
constexpr char kPushEvent[] = "e#meeting_easteregg_ad_push";

// Module and call ids used only to ask the meeting model for the id and type written into the push
// report.
constexpr int kHostMeetingModelId = 514;
constexpr int kCallGetMeetingId = 29;
constexpr int kCallGetMeetingType = 31;

// Both ids of a record call; an absent key, a value of another kind and a
// missing argument all read as "".
void ReadAdvertisementIds(const Variant* params, std::string* task_id,
                          std::string* material_id) {
  // With null params both outputs keep what the caller set, which both callers leave empty.
  if (!params) return;
  *task_id = params->GetString("task_id");
  *material_id = params->GetString("material_id");
}

// The backend reads these numbers as unsigned 64-bit text.
std::string DecimalText(uint64_t value) { return std::to_string(value); }

Variant AdvertisementIdsPayload(const std::string& task_id,
                                const std::string& material_id) {
  // Both keys are always set, even when empty, so receivers of the event always find them.
  Variant payload = Variant::EmptyMap();
  payload.Set("task_id", task_id);
  payload.Set("material_id", material_id);
  return payload;
}

// The host's C strings may be null; null reads as "".
const char* OrEmpty(const char* text) { return text ? text : ""; }

// False for a push that cannot be read: not an object, or an id holding a
// zero byte. Such an id would be queried cut short at the zero byte, and the
// record coming back would match neither this push nor its withdrawal.
bool ReadPushIds(const JsonValue& payload, AdvertisementPushInfo* info) {
  // A payload that is not an object is refused before any field is read.
  if (!payload.IsObject()) return false;
  info->task_id = payload["task_id"].AsString();
  info->material_id = payload["material_id"].AsString();
  return info->task_id.find('\0') == std::string::npos &&
         info->material_id.find('\0') == std::string::npos;
}

}  // namespace

// Replaces whatever `out` held before with the converted value.
void JsonToVariant(const JsonValue& json, Variant* out) {
  *out = Variant::FromJson(json);
}

InmeetingAdvertisementsModel::InmeetingAdvertisementsModel() = default;

InmeetingAdvertisementsModel::~InmeetingAdvertisementsModel() {
  // The host calls UnInit first; a model destroyed without it must still
  // leave no pointer to itself in any service, and must not bring back a
  // service singleton the host has already ended.
  UnregisterPushes();
  if (InMeetingAdvertisementService* service =
          InMeetingAdvertisementService::GetExistingInstance()) {
    // ClearDelegate rather than SetDelegate, so only this model's own registration is removed.
    service->ClearDelegate(this);
  }
  RemoveFromHostServices();
}

// Registers for both push types with one delegate, becomes the query delegate (creating the query
// service if needed) and listens to app lifecycle; without a push service, no push ever reaches
// the model.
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
  // Every registration goes, not only the query delegate: a push, resource
  // or lifecycle notice must not reach a model the host has un-initialised.
  UnregisterPushes();
  // Clears whatever delegate the service holds, unlike the destructor, which clears only this
  // model.
  InMeetingAdvertisementService::GetInstance()->SetDelegate(nullptr);
  RemoveFromHostServices();
}

// Called from both UnInit and the destructor, so on a normal teardown it runs twice.
void InmeetingAdvertisementsModel::UnregisterPushes() {
  if (zorvansdk::IServerPushService* push =
          zorvansdk::utils::service::GetServerPushService()) {
    push->UnregisterXmppCommonPushDelegate(kAdvertisementPushType, this);
    push->UnregisterXmppCommonPushDelegate(kAdvertisementWithdrawPushType,
                                           this);
  }
}

// Removes the resource delegate, the download delegate and the lifecycle listener; the push and
// query registrations are handled by the callers.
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

// Routes the host's call ids to their handlers; an unknown id returns false, as do the handlers on
// failure.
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

// Lifecycle notices are received but change nothing in the model.
void InmeetingAdvertisementsModel::OnAppStateChanged(int64_t) {}

void InmeetingAdvertisementsModel::OnAppWillQuit() {}

// Pushes ---------------------------------------------------------------------

void InmeetingAdvertisementsModel::OnXmppCommonPushResult(
    int32_t push_type, const JsonValue& payload) {
  // Any other push type is ignored, even if it reaches this delegate.
  if (push_type != kAdvertisementPushType &&
      push_type != kAdvertisementWithdrawPushType) {
    return;
  }
  AdvertisementPushInfo info;
  // A payload that cannot be read is dropped for both kinds of push, with no report.
  if (!ReadPushIds(payload, &info)) {
    ADV_LOG(6) << "In Meeting Advertisement parse data error, not JsonObject";
    return;
  }
  ADV_LOG(6) << "adv_ push received : " << StyledLogText(payload);

  // Read for both kinds of push, but only the advertisement push uses it.
  const int64_t tc_type = payload["tc_type"].AsInteger();

  if (push_type == kAdvertisementPushType) {
    HandleAdvertisementPush(info, tc_type);
  } else {
    HandleWithdrawPush(info);
  }
}

// The switches are checked in a fixed order, and the first one that refuses reports its reason and
// ends the push. For example, main on, setting off, toast on, review on and no store review lets
// the query go out; with the main switch off, only kNoShowMainSwitchOff is reported and nothing
// else is read.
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
  // One reason covers both cases: the review switch is off, or the store is reviewing the app.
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
  // The signed tc_type goes out as unsigned decimal text, so -1 becomes 18446744073709551615.
  request.tc_type = DecimalText(static_cast<uint64_t>(tc_type));
  // The return value is not read: a query the layer refuses is never answered, and this push ends
  // here with no further report.
  InMeetingAdvertisementService::GetInstance()->QueryAdvertisementConfig(
      request);
  // The value logged is always true here, since a false value returned earlier.
  ADV_LOG(6) << "adv_ push received, ab test value : " << toast_exposure;
}

// Only a withdrawal that removed at least one record reports a reason and fires the delete event;
// withdrawing an advertisement the model does not hold changes nothing.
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
  // The show_reason property carries tc_type, converted to unsigned text in the same way as the
  // query.
  properties["show_reason"] = DecimalText(static_cast<uint64_t>(tc_type));
  // The meeting's own model, not the query's source of the meeting id.
  if (framework::ModelImpl* meeting =
          framework::module::GetAppModuleModel(kHostMeetingModelId)) {
    Variant id_answer;
    // The property is added only when the call succeeds and its answer is a map with the key;
    // otherwise the report goes out without it.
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

// Removes every record matching both ids, not only the first one. It walks backwards so that
// erasing index i never moves an entry that is still to be visited: for the list [A, B, A] and the
// ids of A, index 2 is erased, then B is skipped, then index 0 is erased, which leaves [B].
bool InmeetingAdvertisementsModel::DeleteAdvertisementDataInfo(
    const std::string& task_id, std::string material_id) {
  ADV_LOG(6) << "task_id=" << task_id << " material_id=" << material_id;
  bool removed = false;
  for (size_t i = advertisement_list_.size(); i-- > 0;) {
    const AdvertisementDataInfo& record = advertisement_list_[i];
    if (record.task_id != task_id || record.material_id != material_id) {
      continue;
    }
    // Copied before the erase, because `record` refers into the vector and dangles once its
    // element is gone.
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
  // The line ends at the text's first zero byte either way; read in place.
  ADV_LOG(6) << "adv_ material query res: " << (data ? data->GetCStr() : "");
  // A failed query keeps no record; it is reported as a material failure and logged.
  if (!success) {
    ReportNoEasterEggShowReason(kNoShowMaterialFailed, task_id);
    ADV_LOG(3) << "query advertisement material data error:" << success
               << ", msg:" << msg << ", task id: " << task_id;
    return;
  }

  AdvertisementDataInfo record;
  // Only kRecord carries a record; kNotJson and kNotObject are both reported as a material
  // failure, and only the first of them is logged.
  const MaterialAnswer answer = ParseAdvertisementResponse(data, &record);
  if (answer != MaterialAnswer::kRecord) {
    if (answer == MaterialAnswer::kNotJson) {
      ADV_LOG(3) << "advertisement is not json, task id: " << task_id;
    }
    ReportNoEasterEggShowReason(kNoShowMaterialFailed, task_id);
    return;
  }

  // One advertisement's pictures at a time; later ones wait in the queue.
  bool downloads_over = false;
  // Downloads start at once only when both slots are idle; otherwise the record waits in
  // download_list_ until EndAdvertisementDownloads reaches it.
  if (!downloading_material_.busy() && !downloading_pendant_.busy()) {
    // True only when a start was refused and neither slot is still busy, that is, this record's
    // downloads are already over.
    downloads_over = StartRecordDownloads(record);
  }

  Variant map;
  AdvertisementDataInfoToVariant(record, &map);
  ADV_LOG(6) << "adv_ fire advertisement info: "
             << VariantLogText(map);
  FireEvent(kOnReceiveAdvertisementInfo, &map);

  // A record without any address would never leave the queue and would hold
  // back every record behind it; one whose downloads could not start is
  // over already.
  const bool queue_for_download = HasDownloadAddress(record) && !downloads_over;
  // The ids are taken before the record is moved into the queue.
  AdvertisementIds ids{record.task_id, record.material_id};
  // Every parsed record is stored, even one that has no picture address or whose downloads are
  // already over.
  advertisement_list_.push_back(record);
  // A record whose downloads have just started is queued as well; its own completion later takes
  // it out by address.
  if (queue_for_download) download_list_.push_back(std::move(record));
  if (downloads_over) EndAdvertisementDownloads(std::move(ids));
}

// Downloads ------------------------------------------------------------------

bool InmeetingAdvertisementsModel::StartDownload(
    zorvansdk::IImageDownloadService* service, const std::string& url,
    const std::string& md5, const char* exists_text, DownloadSlot* slot) {
  // A null directory from the host reads as empty, so no download is started.
  const char* dir_text = GetAdvertisementPath();
  const std::string dir = OrEmpty(dir_text);
  if (dir.empty()) {
    // Never a download into the working directory.
    ADV_LOG(1) << "adv_ no advertisement directory, not downloaded: " << url;
    slot->Clear();
    return false;
  }
  util::file::EnsureDirExist(dir);
  // The file path is derived from the directory and the address, so records that share an address
  // share one file.
  const std::string path = MaterialFilePath(dir, url);
  if (util::file::IsFileExist(path)) {
    // Kept until the new download succeeds: the service replaces the file
    // only then, so a failure leaves the kept records naming a real file.
    ADV_LOG(6) << exists_text << path;
  }
  // A return of 0 or less means the service did not take the download.
  if (service->StartImageDownload(url.c_str(), path.c_str(), md5.c_str(), 0,
                                  this, 0) <= 0) {
    // Nothing started and nothing will be told: the slot fails now, the way
    // a failed completion would, so the queue does not wait for it.
    ADV_LOG(1) << "download fail: " << url;
    ReportNoEasterEggShowReason(kNoShowMaterialFailed, downloading_task_id_);
    slot->Clear();
    // Read back by StartRecordDownloads to tell a refused start from a download that is running.
    start_refused_ = true;
    return false;
  }
  return true;
}

bool InmeetingAdvertisementsModel::DownloadAdvertisementMaterial(
    const std::string& url, const std::string& md5, const std::string& fmt) {
  zorvansdk::IImageDownloadService* service =
      zorvansdk::utils::service::GetImageDownloadService();
  // Without a download service the slot is left as it was and start_refused_ is not set.
  if (!service) return false;
  // The slot takes the new address before the empty check, replacing the previous advertisement's
  // address.
  downloading_material_ = DownloadSlot{url, fmt};
  ADV_LOG(6) << "adv_ downloading material url: " << url << ", md5 : " << md5;
  if (url.empty()) {
    ADV_LOG(6) << "adv_ no need to download";
    return false;
  }
  return StartDownload(service, url, md5, "adv_ material exists , path is: ",
                       &downloading_material_);
}

bool InmeetingAdvertisementsModel::DownloadAdvertisementPendant(
    const std::string& url, const std::string& md5, const std::string& fmt) {
  zorvansdk::IImageDownloadService* service =
      zorvansdk::utils::service::GetImageDownloadService();
  if (!service) return false;
  downloading_pendant_ = DownloadSlot{url, fmt};
  ADV_LOG(6) << "adv_ downloading pendant url: " << url << ", md5 : " << md5;
  if (url.empty()) {
    ADV_LOG(6) << "adv_ no need to download";
    return false;
  }
  // Compared with the material slot, which StartRecordDownloads has just set for the same record.
  // For example, when both addresses are "u", only one download runs, the pendant slot keeps "u",
  // and the material's completion matches and clears both slots.
  if (url == downloading_material_.url) {
    // Two downloads into one file would fight over it; the material's
    // completion, which carries the same address, ends both slots.
    ADV_LOG(6) << "adv_ pendant shares the material download: " << url;
    return true;
  }
  return StartDownload(service, url, md5, "adv_ pendant exists , path is: ",
                       &downloading_pendant_);
}

void InmeetingAdvertisementsModel::OnImageDownloadComplete(
    int32_t code, const char* url_text, const char* path_text) {
  // Null texts from the service read as empty.
  const std::string url = OrEmpty(url_text);
  const std::string path = OrEmpty(path_text);
  // No download is ever started for an empty address, so an empty one
  // matches no slot and no record: taken as a slot's, it would write this
  // path into every record without that picture.
  const bool addressed = !url.empty();

  // Material first: a pendant that shares the material's address rode on
  // the same download, so that one completion ends both slots.
  const struct {
    DownloadSlot* slot;
    const char* finish_text;
    const char* path_text;
    bool (InmeetingAdvertisementsModel::*update)(const std::string&,
                                                  const std::string&);
  } kSlots[] = {
      {&downloading_material_, "adv_ download finish material code : ",
       ", path : ",
       &InmeetingAdvertisementsModel::UpdateAdvertisementDataInfoByMaterialUrl},
      {&downloading_pendant_, "adv_ download finish pendant code : ",
       ", path: ",
       &InmeetingAdvertisementsModel::UpdateAdvertisementDataInfoByPendantUrl},
  };
  for (const auto& entry : kSlots) {
    // A slot is handled only when its address matches this completion.
    if (!addressed || url != entry.slot->url) continue;
    if (entry.slot->Succeeded(code)) {
      ADV_LOG(6) << entry.finish_text << code << " url: " << url
                 << entry.path_text << path;
      // Writes the path into every record that names this address, not only the one being
      // downloaded.
      const bool updated = (this->*entry.update)(url, path);
      ADV_LOG(6) << "update res=" << updated;
    } else {
      ADV_LOG(1) << "download fail: " << url;
      ReportNoEasterEggShowReason(kNoShowMaterialFailed, downloading_task_id_);
    }
    // The slot is freed on success and on failure alike, so the advertisement can end either way.
    entry.slot->Clear();
  }

  // The advertisement is over only once both of its pictures are.
  if (downloading_material_.busy() || downloading_pendant_.busy()) return;

  // Left default-constructed when no queued record matches this address; the completion event then
  // carries those default ids.
  AdvertisementIds finished;
  if (addressed) {
    // The queued record whose address matches this completion leaves the queue.
    if (std::optional<AdvertisementIds> taken =
            TakeQueuedRecord(&download_list_, url)) {
      finished = std::move(*taken);
      ADV_LOG(6) << "adv_ download finish advertisement"
                 << " task id : " << finished.task_id
                 << ", material id : " << finished.material_id
                 << ", download list size: " << download_list_.size();
      // Cleared only when a queued record was taken, so later refusal reports do not name it.
      downloading_task_id_.clear();
    }
  }
  EndAdvertisementDownloads(std::move(finished));
}

// Fires the completion event for `finished`, then tries the head of the queue. While a head's
// start is refused outright, it is removed and the loop fires its event and tries the next one.
// For example, with the queue [X, Y] and X refused, X's event fires and Y is started; if Y's
// downloads run, the loop returns and Y stays queued until its completion.
void InmeetingAdvertisementsModel::EndAdvertisementDownloads(
    AdvertisementIds finished) {
  // A loop, not a recursion: each head whose downloads cannot start ends at
  // once, and the one behind it is tried next.
  for (;;) {
    const Variant payload =
        AdvertisementIdsPayload(finished.task_id, finished.material_id);
    FireEvent(kOnAdvertisementMaterialDownloadComplete, &payload);

    ADV_LOG(6) << "adv_ download list size : " << download_list_.size();
    if (download_list_.empty()) return;

    ADV_LOG(6) << "adv_ begin to download next one";
    // The head stays queued until a completion of its own erases it.
    if (!StartRecordDownloads(download_list_.front())) return;
    // Taken from the head before the erase, because the head's downloads ended as they started.
    finished = AdvertisementIds{download_list_.front().task_id,
                                download_list_.front().material_id};
    download_list_.erase(download_list_.begin());
    ADV_LOG(6) << "adv_ download finish advertisement"
               << " task id : " << finished.task_id
               << ", material id : " << finished.material_id
               << ", download list size: " << download_list_.size();
  }
}

bool InmeetingAdvertisementsModel::StartRecordDownloads(
    const AdvertisementDataInfo& record) {
  // Reset so that only a refusal for this record counts in the result.
  start_refused_ = false;
  // Set first, so that a start the service refuses reports this record.
  downloading_task_id_ = record.task_id;
  const bool material_started = DownloadAdvertisementMaterial(
      record.easter_egg_material_url, record.easter_egg_material_md5,
      record.easter_egg_material_fmt);
  const bool pendant_started = DownloadAdvertisementPendant(
      record.easter_egg_pendant_url, record.easter_egg_pendant_md5,
      record.easter_egg_pendant_fmt);
  // When neither download started, the id is cleared after any refusal has already been reported
  // under it.
  if (!material_started && !pendant_started) downloading_task_id_.clear();
  // For example, a refused material with a pendant still downloading gives false, and the
  // pendant's completion ends the record; a refused material with no pendant address gives true.
  return start_refused_ && !downloading_material_.busy() &&
         !downloading_pendant_.busy();
}

bool InmeetingAdvertisementsModel::UpdateAdvertisementDataInfoByMaterialUrl(
    const std::string& url, const std::string& path) {
  return UpdateLocalPaths(kMaterialPicture, url, path);
}

bool InmeetingAdvertisementsModel::UpdateAdvertisementDataInfoByPendantUrl(
    const std::string& url, const std::string& path) {
  return UpdateLocalPaths(kPendantPicture, url, path);
}

// WriteLocalPath returns the task ids of the records it updated; the result is true when at least
// one record was updated.
bool InmeetingAdvertisementsModel::UpdateLocalPaths(
    const PictureMembers& picture, const std::string& url,
    const std::string& path) {
  ADV_LOG(6) << "url=" << url << " path=" << path;
  const std::vector<std::string> updated =
      WriteLocalPath(&advertisement_list_, picture, url, path);
  for (const std::string& task_id : updated) {
    ADV_LOG(6) << "updated " << task_id;
  }
  return !updated.empty();
}

// Record calls ---------------------------------------------------------------

bool InmeetingAdvertisementsModel::InvokeCallGetAdvertisementInfo(
    const Variant* params, Variant* result) {
  std::string task_id;
  std::string material_id;
  ReadAdvertisementIds(params, &task_id, &material_id);
  // Both ids are needed; a missing or non-string value reads as empty and fails here.
  if (task_id.empty() || material_id.empty()) {
    ADV_LOG(3) << "task id empty : " << task_id
               << "material id empty: " << material_id;
    return false;
  }
  // Checked after the ids, so a missing result holder is logged with the task id.
  if (!result) {
    ADV_LOG(3) << "adv_ get advertisement info without a result holder, "
                  "task id : "
               << task_id;
    return false;
  }
  ADV_LOG(6) << "task id : " << task_id << "material id : " << material_id;
  // The first matching record is returned, even when duplicates of it are stored.
  for (const AdvertisementDataInfo& record : advertisement_list_) {
    if (record.task_id != task_id || record.material_id != material_id) {
      continue;
    }
    AdvertisementDataInfoToVariant(record, result);
    ADV_LOG(6) << "adv_ get advertisement info: "
               << VariantLogText(*result);
    return true;
  }
  return false;
}

// Unlike a withdrawal push, this removes records without firing the delete event or reporting a
// reason.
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

// Client event notices -------------------------------------------------------

// Fire-and-forget: the service sends the notice now or after the pending one;
// one it refuses or drops is not told here.
bool InmeetingAdvertisementsModel::InvokeCallFunMakeClientEventNotice(
    const Variant* params, Variant* /*result*/) {
  // Only the presence of the keys is checked, not the kind of their values.
  if (!params || !params->Has("notice_type") || !params->Has("content")) {
    ADV_LOG(1) << "params is illegal";
    return false;
  }
  AdvertisementsService* service = AdvertisementsService::GetInstance();
  AdvertisementsService::ClientEventNoticeParam param;
  param.notice_type = params->GetString("notice_type");
  param.content = params->GetString("content");
  // The service's result code is not read, so true means only that both keys were present.
  service->MakeAdvertisementClientEventNotice(param, &OnClientEventNoticeEnd);
  return true;
}

// The reply's values are ignored and only logged as ended.
void InmeetingAdvertisementsModel::OnClientEventNoticeEnd(int /*status_code*/,
                                                          long /*biz_code*/,
                                                          std::string /*msg*/) {
  ADV_LOG(6) << "notice end";
}

namespace {

constexpr char kWaitRoomReportType[] = "wait_room_ad";
// Sent as the notice_type of every waiting-room report.
constexpr char kWaitRoomNoticeType[] = "2";
constexpr char kPackageConfigFile[] = "waiting_room_config.json";
constexpr char kPictureKey[] = "res_waiting_room_picture_material";
constexpr char kVideoKey[] = "res_waiting_room_video_material";
constexpr char kMaterialIdKey[] = "waiting_room_material_id";
constexpr char kWebUrlInfoId[] = "web_url_info";
constexpr char kMediaUrlKey[] = "waiting_room_media_url";

}  // namespace

// Waiting-room cache ---------------------------------------------------------

bool InmeetingAdvertisementsModel::InvokeCallFunGetWaitRoomAdInfo(
    const Variant*, Variant* result) {
  // The cache is copied whole, so an empty Variant is returned, with true, when nothing is cached.
  if (!result) return false;
  *result = cache_config_;
  ADV_LOG(6) << "get_wait_room_ad_info:" << cache_config_.ToString();
  return true;
}

bool InmeetingAdvertisementsModel::InvokeCallFunQueryWaitRoomAdInfo(
    const Variant*, Variant*) {
  // Only a filled cache holds a second query back; one already in flight
  // does not.
  if (cache_config_.IsMap()) {
    ADV_LOG(6) << "cache is exist, there is no need to repeat requests";
    return false;
  }
  // Without a current meeting no query goes out and false is returned.
  const Variant meeting_item = zorvan_common::utils::GetCurrentMeetingItem();
  if (meeting_item.Size() == 0) {
    ADV_LOG(6) << "meeting_item is empty";
    return false;
  }
  JsonValue parameters = JsonValue::Object();
  parameters.Set("creator_uid", meeting_item.GetString("creator_uid"));
  parameters.Set("meeting_id",
                 std::to_string(meeting_item.GetUint64("meeting_id")));
  // The return value is not read, so true means only that a query was attempted; the reply arrives
  // through OnResponseQueryAdByBizIdComplete.
  InMeetingAdvertisementService::GetInstance()->QueryAdvertisementConfigByBizId(
      kWaitRoomAdBizId, &parameters);
  return true;
}

bool InmeetingAdvertisementsModel::InvokeCallFunReportWaitRoomAdInfo(
    const Variant* params, Variant*) {
  if (!params) return false;
  // Any other kind would read as an empty map and send event type 0.
  if (!params->IsMap()) {
    ADV_LOG(3) << "report wait room ad info params is not map";
    return false;
  }
  const Variant meeting_item = zorvan_common::utils::GetCurrentMeetingItem();
  if (meeting_item.Size() == 0) {
    ADV_LOG(6) << "meeting_item is empty";
    return false;
  }
  JsonValue content = JsonValue::Object();
  content.Set("event_type", params->GetInteger("event_type"));
  // Taken from the banner id of the last filled reply; empty before any reply, and not reset when
  // the cache is cleared.
  content.Set("task_id", wait_room_task_id_);
  content.Set("meeting_id",
              std::to_string(meeting_item.GetUint64("meeting_id")));
  content.Set("advertising_type", kWaitRoomAdBizId);
  Variant notice = Variant::EmptyMap();
  notice.Set("notice_type", kWaitRoomNoticeType);
  // Base64 of the styled JSON text, the content format the notice service expects.
  notice.Set("content", util::crypto::Encode64(content.ToStyledString()));
  // Both keys are always set, so this call goes through to the service.
  InvokeCallFunMakeClientEventNotice(&notice, nullptr);
  return true;
}

bool InmeetingAdvertisementsModel::InvokeCallFunNotifyWaitRoomAdVisibility(
    const Variant* params, Variant*) {
  // Forwards the params to the event receivers as they are, even null.
  FireEvent(kNotifyWaitRoomAdVisibility, params);
  return true;
}

bool InmeetingAdvertisementsModel::InvokeCallFunClearCacheWaitRoomAdInfo(
    const Variant*, Variant*) {
  if (cache_config_.IsMap()) {
    ADV_LOG(6) << "clear cache_config_ for ad";
    // Called before the cache is reset, because ForgetWaitRoomPackage acts only while the cache is
    // still a map.
    ForgetWaitRoomPackage();
    cache_config_ = Variant();
  } else {
    ADV_LOG(6) << "cache_config_ is not map";
  }
  return true;
}

void InmeetingAdvertisementsModel::OnResponseQueryAdByBizIdComplete(
    bool is_succeed, const std::string& msg, const std::string& data) {
  ADV_LOG(6) << "query ad by biz id complete is_succeed:" << is_succeed
             << "msg:" << msg;
  // A failed query changes nothing and fires no event; any earlier cache stays.
  if (!is_succeed) return;
  JsonValue root;
  // A reply that does not parse is dropped without a log.
  if (root.ParseFromJson(data) != 0) return;
  const JsonValue bm_id = root["bm_id"];
  if (!bm_id.IsInteger()) {
    ADV_LOG(3) << "bm_id is invalid";
    return;
  }
  // A reply for another business id is ignored.
  if (bm_id.AsInteger() != kWaitRoomAdBizId) return;

  const JsonValue items = root["waiting_room_config"]["items"];
  if (!items.IsObject()) {
    // No settings, no advertisement: the readers are told the cache is empty,
    // rather than shown one made of the ids alone.
    ForgetWaitRoomPackage();
    cache_config_ = Variant();
    FireEvent(kQueryWaitRoomAdInfoComplete, &cache_config_);
    return;
  }
  const JsonValue banner_id_value = root["banner_id"];
  const int32_t banner_id =
      banner_id_value.IsInteger() ? banner_id_value.AsInt32() : 0;
  const JsonValue banner_name_value = root["banner_name"];
  const std::string banner_name =
      banner_name_value.IsString() ? banner_name_value.AsString() : "";
  wait_room_task_id_ = std::to_string(banner_id);

  // The old package's delegate is removed before the new cache is built, while the old one is
  // still a map.
  ForgetWaitRoomPackage();
  JsonToVariant(items, &cache_config_);
  // Local paths come from the resource package alone: an answer naming
  // them would have the view show any file of this machine.
  cache_config_.Remove(kPictureKey);
  cache_config_.Remove(kVideoKey);
  // Set after the conversion, so these overwrite any keys of the same names in the items.
  cache_config_.Set("id", static_cast<int64_t>(kWaitRoomAdBizId));
  cache_config_.Set("task_id", banner_id);
  cache_config_.Set("task_name", banner_name);
  ADV_LOG(6) << "cache_config_:" << cache_config_.ToString();
  FireEvent(kQueryWaitRoomAdInfoComplete, &cache_config_);
  zorvan_common::utils::business_report::ReportDataArrived(
      kWaitRoomReportType,
      zorvan_common::utils::business_report::CommonParams(
          banner_id, kWaitRoomAdBizId, banner_name));

  // Without a material id no package is requested, and the cache keeps no local paths.
  if (!items.HasMember(kMaterialIdKey)) return;
  const std::string res_id = items[kMaterialIdKey].AsString();
  if (zorvansdk::DynamicResService* resources =
          zorvansdk::utils::service::GetDynamicResService()) {
    // The package id stays in the cache under kMaterialIdKey, and OnDynamicResUpdateComplete
    // compares it with the package that completes.
    resources->AddDynamicResDelegate(res_id.c_str(), this);
    resources->UpdateDynamicRes(res_id.c_str());
    ADV_LOG(6) << "waiting_room_material_id:" << res_id;
  }
}

void InmeetingAdvertisementsModel::OnDynamicResUpdateComplete(
    int32_t code, const char* path, const char* res_id, const char*) {
  // A failed update or a missing or empty path is ignored.
  if (code != 0 || !path || *path == '\0') return;
  ADV_LOG(6) << "dynamic resource path -> " << path;
  // Only the package of the advertisement now cached may fill it.
  const std::string cached_id = cache_config_.GetString(kMaterialIdKey);
  // For example, with "a" cached, a completion for "b" is ignored; an emptied cache has no id and
  // rejects every completion.
  if (cached_id.empty() || cached_id != OrEmpty(res_id)) return;
  dynamic_res_path_ = path;
  LoadConfigDir(dynamic_res_path_);
}

// A package delegate is added only after a map cache has been filled, so a cache that is not a map
// has none to remove.
void InmeetingAdvertisementsModel::ForgetWaitRoomPackage() {
  // The model's only package registrations are the waiting room's.
  if (!cache_config_.IsMap()) return;
  if (zorvansdk::DynamicResService* resources =
          zorvansdk::utils::service::GetDynamicResService()) {
    resources->RemoveDynamicResDelegate(this);
  }
}

void InmeetingAdvertisementsModel::LoadConfigDir(const std::string& dir) {
  // Paths that arrive while nothing is cached are dropped, not kept for the
  // next advertisement.
  if (!cache_config_.IsMap()) return;
  // The package's config file sits at the top of the package directory.
  const std::string file = util::file::MakeFilePath(dir, kPackageConfigFile);
  if (!util::file::IsFileExist(file)) {
    ADV_LOG(6) << "file_path is not exist";
    return;
  }
  ADV_LOG(6) << "wait room load config dir path:" << file;
  JsonValue root;
  // A config that cannot be read, or is not an object, adds no path.
  if (!GetJsonRoot(file, &root) || !root.IsObject()) return;

  const struct {
    const char* key;
    const char* missing_text;
  } kMaterials[] = {
      {kPictureKey, "pic_path is not exist"},
      {kVideoKey, "video_path is not exist"},
  };
  for (const auto& material : kMaterials) {
    if (!root.HasMember(material.key)) continue;
    const std::string name = root[material.key].AsString();
    const std::string full = util::file::MakeFilePath(dir, name);
    // A name is kept only when StaysInPackage accepts it and the joined file exists; otherwise the
    // key stays out of the cache, as it was removed when the cache was filled.
    if (StaysInPackage(dir, name) && util::file::IsFileExist(full)) {
      cache_config_.Set(material.key, full);
    } else {
      ADV_LOG(6) << material.missing_text;
    }
  }
}

bool InmeetingAdvertisementsModel::GetJsonRoot(const std::string& path,
                                               JsonValue* root) {
  ADV_LOG(6) << "res file : " << path;
  // Maps the three outcomes of the file read to a boolean and logs why a read failed.
  switch (ReadJsonFile(path, root)) {
    case JsonFile::kRead:
      return true;
    case JsonFile::kUnreadable:
      ADV_LOG(6) << "read extension config error:" << path;
      return false;
    case JsonFile::kNotJson:
      ADV_LOG(6) << "parse config failed:" << path;
      return false;
  }
  // Reached only for a value outside the three cases.
  return false;
}

void InmeetingAdvertisementsModel::OnConfigureChange(
    const char* id, const char* configure, const char*,
    zorvansdk::ConfigureValueState& state) {
  const std::string id_text = OrEmpty(id);
  const std::string configure_text = OrEmpty(configure);
  ADV_LOG(6) << "id:" << id_text << ",configure:" << configure_text
             << ",state:" << state;
  // Only cached or updated values are read; any other state is only logged.
  if (state != zorvansdk::kConfigureValueStateCached &&
      state != zorvansdk::kConfigureValueStateUpdated) {
    return;
  }
  if (id_text != kWebUrlInfoId) return;
  ParseWebUrlInfo(configure_text);
}

void InmeetingAdvertisementsModel::ParseWebUrlInfo(
    const std::string& configure) {
  JsonValue root;
  if (root.ParseFromJson(configure) != 0) {
    ADV_LOG(3) << "parse json failed: " << configure;
    return;
  }
  // Only a string value is passed on; any other kind is logged and ignored.
  const JsonValue url = root[kMediaUrlKey];
  if (!url.IsString()) {
    ADV_LOG(3) << "waiting_room_url is invalid";
    return;
  }
  SetWaitingRoomMediaUrl(url.AsString());
}

// Material answers ---------------------------------------------------------

namespace {

void ParseAppboxThirdAppDataInfo(const PartSource& source,
                                 AdvertisementDataInfo* record) {
  // Built once; it maps the JSON keys of the nested object onto record members.
  static const NestedObject appbox{
      "app_box_open_app_data",
      "appbox third app json parse error",
      "appbox third app json is not object",
      {{"open_app_id", &AdvertisementDataInfo::open_app_id},
       {"open_app_url", &AdvertisementDataInfo::open_app_url}}};
  std::optional<std::string> decoded;
  const char* warning = ReadNestedObject(source, appbox, record, &decoded);
  // The decoded text, when one is given, is logged before any warning.
  if (decoded) {
    ADV_LOG(6) << "appbox third app info: " << *decoded;
  }
  if (warning) {
    ADV_LOG(3) << warning;
  }
}

void ParseThirdAppDataInfo(const PartSource& source,
                           AdvertisementDataInfo* record) {
  static const NestedObject third_app{
      "third_app_data",
      "third app json parse error",
      "third app json is not object",
      {{"u_link", &AdvertisementDataInfo::app_u_link},
       {"deep_link", &AdvertisementDataInfo::app_deep_link},
       {"h5", &AdvertisementDataInfo::app_h5_link}}};
  if (const char* warning = ReadNestedObject(source, third_app, record)) {
    ADV_LOG(3) << warning;
  }
}

void ParseAdvLogoDataInfo(const PartSource& source,
                          AdvertisementDataInfo* record) {
  static const NestedObject logo{
      "ad_logo_data",
      "adv logo json parse error",
      "adv logo json is not object",
      {{"ad_logo_text", &AdvertisementDataInfo::ad_logo_text},
       {"ad_logo_text_color", &AdvertisementDataInfo::ad_logo_text_color}}};
  if (const char* warning = ReadNestedObject(source, logo, record)) {
    ADV_LOG(3) << warning;
  }
}

}  // namespace

MaterialAnswer ParseAdvertisementResponse(const JsonValue* data,
                                          AdvertisementDataInfo* record) {
  // A null record yields kNotObject, which the caller treats as a failed query.
  if (!record) {
    ADV_LOG(3) << "null pointer";
    return MaterialAnswer::kNotObject;
  }
  // Null data yields kNotJson and leaves the record unchanged.
  if (!data) return MaterialAnswer::kNotJson;
  // Read in place and in one pass: no tree of the answer is built, and only
  // the record's own values are kept.
  const std::string* text = data->raw().get_ptr<const std::string*>();
  // Filled locally and moved into `record` only when the answer is an object, so on any other
  // answer the caller's record is unchanged.
  AdvertisementDataInfo parsed;
  AnswerParts parts;
  switch (ReadAnswerFields(text ? *text : std::string(), &parsed, &parts)) {
    case AnswerText::kNotJson:
      return MaterialAnswer::kNotJson;
    case AnswerText::kNotObject:
      // A blank record would replace an advertisement the easter egg already
      // holds and stall the download queue, so JSON that is no object ends
      // here.
      return MaterialAnswer::kNotObject;
    case AnswerText::kObject:
      break;
  }
  // The picture fields are split after the top-level read, from values that read has already
  // stored in the record.
  ParseMaterialDataInfo(&parsed);
  ParsePendantDataInfo(&parsed);
  // These parts are read from the text that ReadAnswerFields set aside; the JsonValue overloads
  // below pass a value instead.
  ParseAppboxThirdAppDataInfo(PartSource{nullptr, &parts.app_box}, &parsed);
  ParseThirdAppDataInfo(PartSource{nullptr, &parts.third_app}, &parsed);
  ParseAdvLogoDataInfo(PartSource{nullptr, &parts.logo}, &parsed);
  *record = std::move(parsed);
  return MaterialAnswer::kRecord;
}

void ParseAdvertisementDataInfo(const JsonValue& json,
                                AdvertisementDataInfo* record) {
  // JSON that is not an object leaves the record unchanged, and is checked before the null record,
  // so that case is not logged.
  if (!json.IsObject()) return;
  if (!record) {
    ADV_LOG(3) << "null pointer";
    return;
  }
  record->redirect_type = json["redirect_type"].AsString();
  record->redirect_href = json["redirect_href"].AsString();
  record->is_need_auth = json["is_need_auth"].AsString();
  record->show_time = json["show_time"].AsString();
  record->easter_egg_bg_color = json["easter_egg_bg_color"].AsString();
  record->easter_egg_key = json["easter_egg_key"].AsString();
  record->easter_egg_link = json["easter_egg_link"].AsString();
  record->easter_egg_link_color = json["easter_egg_link_color"].AsString();
  record->easter_egg_material = json["easter_egg_material"].AsString();
  record->easter_egg_pendant = json["easter_egg_pendant"].AsString();
  record->easter_egg_toast = json["easter_egg_toast"].AsString();
  record->easter_egg_toast_color = json["easter_egg_toast_color"].AsString();
  record->group_id = json["group_id"].AsString();
  record->task_id = json["task_id"].AsString();
  record->material_id = json["material_id"].AsString();
  record->ad_type = json["ad_type"].AsString();
  record->ad_interaction_type = json["ad_interaction_type"].AsString();
  record->inner_redirect_href = json["inner_redirect_href"].AsString();
  record->mini_program_original_id =
      json["mini_program_original_id"].AsString();
  record->mini_program_original_url =
      json["mini_program_original_url"].AsString();

  // The four durations and tc_type are read as integers; start_time and end_time go through
  // ReadPositiveInteger instead.
  record->delay_time = json["delay_time"].AsInteger();
  record->easter_egg_show_time = json["easter_egg_show_time"].AsInteger();
  record->pendant_show_time = json["pendant_show_time"].AsInteger();
  record->tc_type = json["tc_type"].AsInteger();

  ReadPositiveInteger(json["start_time"], &record->start_time);
  ReadPositiveInteger(json["end_time"], &record->end_time);
}

void ParseMaterialDataInfo(AdvertisementDataInfo* record) {
  if (!record) {
    ADV_LOG(3) << "null pointer";
    return;
  }
  // The picture's raw text is split into its address, md5 and format members; a warning comes back
  // when that text is not a usable object.
  const PictureFields fields{&record->easter_egg_material,
                             &record->easter_egg_material_url,
                             &record->easter_egg_material_md5,
                             &record->easter_egg_material_fmt};
  if (const char* warning = ReadPictureOrFallback(
          fields, "material json parse error", "material json is not object")) {
    ADV_LOG(3) << warning;
  }
}

void ParsePendantDataInfo(AdvertisementDataInfo* record) {
  if (!record) {
    ADV_LOG(3) << "null pointer";
    return;
  }
  // Split in the same way as the material, into the pendant's own members.
  const PictureFields fields{&record->easter_egg_pendant,
                             &record->easter_egg_pendant_url,
                             &record->easter_egg_pendant_md5,
                             &record->easter_egg_pendant_fmt};
  if (const char* warning = ReadPictureOrFallback(
          fields, "pendant json parse error", "pendant json is not object")) {
    ADV_LOG(3) << warning;
  }
}

void ParseAppboxThirdAppDataInfo(const JsonValue& json,
                                 AdvertisementDataInfo* record) {
  // Wraps a parsed value as the source, where ParseAdvertisementResponse passes the text it set
  // aside.
  ParseAppboxThirdAppDataInfo(PartSource{&json, nullptr}, record);
}

void ParseThirdAppDataInfo(const JsonValue& json,
                           AdvertisementDataInfo* record) {
  ParseThirdAppDataInfo(PartSource{&json, nullptr}, record);
}

void ParseAdvLogoDataInfo(const JsonValue& json,
                          AdvertisementDataInfo* record) {
  ParseAdvLogoDataInfo(PartSource{&json, nullptr}, record);
}

}  // namespace advertisements
