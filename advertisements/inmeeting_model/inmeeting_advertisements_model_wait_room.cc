/*
 * Keeps the waiting-room advertisement in cache_config_. A query by business id goes to the
 * in-meeting advertisement service. Its reply, in OnResponseQueryAdByBizIdComplete, fills the
 * cache from the reply's items plus id, task id and name, fires kQueryWaitRoomAdInfoComplete and,
 * when a material id is given, asks the dynamic resource service to update that resource.
 * OnDynamicResUpdateComplete then reads the package's configuration file and adds the picture and
 * video paths that stay inside the package. Report calls send a base64 client event notice
 * carrying the stored task id. Clearing the cache lets a new query run, and the web URL
 * configuration sets the media URL on its own path.
 */
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "advertisements/inmeeting_model/inmeeting_advertisement_service.h"
#include "advertisements/module/log_writer.h"
#include "advertisements/waiting_room/util.h"
#include "util/crypto.h"
#include "util/file.h"
#include "zorvan_common/utils/business_report.h"
#include "zorvan_common/utils/meeting_utils.h"
#include "zorvansdk/dynamic_res_service.h"
#include "zorvansdk/utils/service.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;

// The report type passed to the data-arrived business report.
constexpr char kWaitRoomReportType[] = "wait_room_ad";
// The notice type sent through InvokeCallFunMakeClientEventNotice for waiting-room events.
constexpr char kWaitRoomNoticeType[] = "2";
constexpr char kPackageConfigFile[] = "waiting_room_config.json";
constexpr char kPictureKey[] = "res_waiting_room_picture_material";
constexpr char kVideoKey[] = "res_waiting_room_video_material";
constexpr char kMaterialIdKey[] = "waiting_room_material_id";
constexpr char kWebUrlInfoId[] = "web_url_info";
constexpr char kMediaUrlKey[] = "waiting_room_media_url";

// Null texts from the configure callback become empty strings so they can be logged and compared.
const char* OrEmpty(const char* text) { return text ? text : ""; }

// A name from the package's configuration file may only point at a file
// inside the package: relative, with no ".." step, and naming more than the
// directory itself once "." steps and repeated separators are dropped. The
// test is on the text alone, so a symbolic link is taken as the file it
// names inside the package. A zero byte would cut the path short further
// down, so it is refused too.
bool StaysInPackage(const std::string& name) {
  // An empty or absolute name is refused before splitting. Example: "img/a.png" gives steps "img"
  // and "a.png" and passes; "./" gives "." and "" and fails; "a/../b" fails at "..".
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\0') != std::string::npos) return false;
  bool names_something = false;
  size_t start = 0;
  // Going up to size takes the text after the last separator as a step, even when it is empty;
  // start then moves to size + 1 and the loop ends.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string step = name.substr(start, end - start);
    if (step == "..") return false;
    if (!step.empty() && step != ".") names_something = true;
    start = end + 1;
  }
  return names_something;
}

}  // namespace

// Waiting-room cache ---------------------------------------------------------

bool InmeetingAdvertisementsModel::InvokeCallFunGetWaitRoomAdInfo(
    const Variant*, Variant* result) {
  // Hands back whatever is cached: a null Variant before any reply or after a clear.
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
  // Without a current meeting there is no creator or meeting id to send.
  const Variant meeting_item = zorvan_common::utils::GetCurrentMeetingItem();
  if (meeting_item.Size() == 0) {
    ADV_LOG(6) << "meeting_item is empty";
    return false;
  }
  JsonValue parameters = JsonValue::Object();
  parameters.Set("creator_uid", meeting_item.GetString("creator_uid"));
  parameters.Set("meeting_id",
                 std::to_string(meeting_item.GetUint64("meeting_id")));
  // The answer arrives later in OnResponseQueryAdByBizIdComplete; true means only that the request
  // was sent.
  InMeetingAdvertisementService::GetInstance()->QueryAdvertisementConfigByBizId(
      kWaitRoomAdBizId, &parameters);
  return true;
}

bool InmeetingAdvertisementsModel::InvokeCallFunReportWaitRoomAdInfo(
    const Variant* params, Variant*) {
  if (!params) return false;
  const Variant meeting_item = zorvan_common::utils::GetCurrentMeetingItem();
  if (meeting_item.Size() == 0) {
    ADV_LOG(6) << "meeting_item is empty";
    return false;
  }
  JsonValue content = JsonValue::Object();
  content.Set("event_type", params->GetInteger("event_type"));
  // The banner id text stored by the last accepted reply.
  content.Set("task_id", wait_room_task_id_);
  content.Set("meeting_id",
              std::to_string(meeting_item.GetUint64("meeting_id")));
  content.Set("advertising_type", kWaitRoomAdBizId);
  Variant notice = Variant::EmptyMap();
  notice.Set("notice_type", kWaitRoomNoticeType);
  // The styled JSON is base64 encoded and used as the notice content; whether the notice is
  // accepted is not checked.
  notice.Set("content", util::crypto::Encode64(content.ToStyledString()));
  InvokeCallFunMakeClientEventNotice(&notice, nullptr);
  return true;
}

bool InmeetingAdvertisementsModel::InvokeCallFunNotifyWaitRoomAdVisibility(
    const Variant* params, Variant*) {
  // The params are passed on to listeners without any check.
  FireEvent(kNotifyWaitRoomAdVisibility, params);
  return true;
}

bool InmeetingAdvertisementsModel::InvokeCallFunClearCacheWaitRoomAdInfo(
    const Variant*, Variant*) {
  if (cache_config_.IsMap()) {
    ADV_LOG(6) << "clear cache_config_ for ad";
    // Resetting to an empty Variant lets the next query run again.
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
  // Failed or unparseable replies leave the cache and the task id as they were.
  if (!is_succeed) return;
  JsonValue root;
  if (root.ParseFromJson(data) != 0) return;
  const JsonValue bm_id = root["bm_id"];
  if (!bm_id.IsInteger()) {
    ADV_LOG(3) << "bm_id is invalid";
    return;
  }
  // A reply for any other business slot is ignored.
  if (bm_id.AsInteger() != kWaitRoomAdBizId) return;

  const JsonValue banner_id_value = root["banner_id"];
  // A missing or non-integer banner_id becomes 0, so the task id text is "0".
  const int32_t banner_id =
      banner_id_value.IsInteger() ? banner_id_value.AsInt32() : 0;
  const JsonValue banner_name_value = root["banner_name"];
  const std::string banner_name =
      banner_name_value.IsString() ? banner_name_value.AsString() : "";
  wait_room_task_id_ = std::to_string(banner_id);

  const JsonValue items = root["waiting_room_config"]["items"];
  // The items object becomes the cache, and id, task_id and task_name are set on it.
  cache_config_ = Variant::FromJson(items);
  cache_config_.Set("id", static_cast<int64_t>(kWaitRoomAdBizId));
  cache_config_.Set("task_id", banner_id);
  cache_config_.Set("task_name", banner_name);
  ADV_LOG(6) << "cache_config_:" << cache_config_.ToString();
  // Listeners get the cache before the material is downloaded; LoadConfigDir adds the picture and
  // video paths to it later.
  FireEvent(kQueryWaitRoomAdInfoComplete, &cache_config_);
  zorvan_common::utils::business_report::ReportDataArrived(
      kWaitRoomReportType,
      zorvan_common::utils::business_report::CommonParams(
          banner_id, kWaitRoomAdBizId, banner_name));

  // Without a material id there is no package to fetch.
  if (!items.HasMember(kMaterialIdKey)) return;
  const std::string res_id = items[kMaterialIdKey].AsString();
  if (zorvansdk::DynamicResService* resources =
          zorvansdk::utils::service::GetDynamicResService()) {
    // The model registers as delegate before it asks for the update, so the completion reaches
    // OnDynamicResUpdateComplete.
    resources->AddDynamicResDelegate(res_id.c_str(), this);
    resources->UpdateDynamicRes(res_id.c_str());
    ADV_LOG(6) << "waiting_room_material_id:" << res_id;
  }
}

void InmeetingAdvertisementsModel::OnDynamicResUpdateComplete(
    int32_t code, const char* path, const char*, const char*) {
  // Only a successful update with a non-empty path is used.
  if (code != 0 || !path || *path == '\0') return;
  ADV_LOG(6) << "dynamic resource path -> " << path;
  dynamic_res_path_ = path;
  LoadConfigDir(dynamic_res_path_);
}

void InmeetingAdvertisementsModel::LoadConfigDir(const std::string& dir) {
  // Paths that arrive while nothing is cached are dropped, not kept for the
  // next advertisement.
  if (!cache_config_.IsMap()) return;
  // The package's configuration file is looked for in the package directory.
  const std::string file = util::file::MakeFilePath(dir, kPackageConfigFile);
  if (!util::file::IsFileExist(file)) {
    ADV_LOG(6) << "file_path is not exist";
    return;
  }
  ADV_LOG(6) << "wait room load config dir path:" << file;
  JsonValue root;
  if (!GetJsonRoot(file, &root) || !root.IsObject()) return;

  const struct {
    const char* key;
    const char* missing_text;
  } kMaterials[] = {
      {kPictureKey, "pic_path is not exist"},
      {kVideoKey, "video_path is not exist"},
  };
  // Picture and video are handled one by one. A missing key is skipped without a log. A name that
  // leaves the package, or a file that is not there, is only logged. A valid one stores the full
  // path under the same key.
  for (const auto& material : kMaterials) {
    if (!root.HasMember(material.key)) continue;
    const std::string name = root[material.key].AsString();
    const std::string full = util::file::MakeFilePath(dir, name);
    if (StaysInPackage(name) && util::file::IsFileExist(full)) {
      cache_config_.Set(material.key, full);
    } else {
      ADV_LOG(6) << material.missing_text;
    }
  }
}

bool InmeetingAdvertisementsModel::GetJsonRoot(const std::string& path,
                                               JsonValue* root) {
  ADV_LOG(6) << "res file : " << path;
  // If the length cannot be read it stays 0, and the buffer still holds a single zero byte.
  unsigned long length = 0;
  util::file::GetFileLength(path, length);
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  const int64_t read = util::file::ReadFileContent(path, 0, buffer);
  if (read < 0) {
    ADV_LOG(6) << "read extension config error:" << path;
    return false;
  }
  // A file that grew since its length was taken is read only that far; the
  // buffer's last byte stays the terminator.
  const size_t parsed = std::min(static_cast<size_t>(read),
                                 static_cast<size_t>(length));
  // Example: with a length of 10, a read of 12 parses 10 bytes and a read of 7 parses 7.
  if (root->ParseFromJson(buffer.data(), parsed) != 0) {
    ADV_LOG(6) << "parse config failed:" << path;
    return false;
  }
  return true;
}

void InmeetingAdvertisementsModel::OnConfigureChange(
    const char* id, const char* configure, const char*,
    zorvansdk::ConfigureValueState& state) {
  const std::string id_text = OrEmpty(id);
  const std::string configure_text = OrEmpty(configure);
  ADV_LOG(6) << "id:" << id_text << ",configure:" << configure_text
             << ",state:" << state;
  // Only cached or updated values are used; any other state is logged and dropped.
  if (state != zorvansdk::kConfigureValueStateCached &&
      state != zorvansdk::kConfigureValueStateUpdated) {
    return;
  }
  // Only the web_url_info configuration carries the media URL.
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
  const JsonValue url = root[kMediaUrlKey];
  if (!url.IsString()) {
    ADV_LOG(3) << "waiting_room_url is invalid";
    return;
  }
  // A missing or non-string waiting_room_media_url leaves the stored URL as it was.
  SetWaitingRoomMediaUrl(url.AsString());
}

}  // namespace advertisements
