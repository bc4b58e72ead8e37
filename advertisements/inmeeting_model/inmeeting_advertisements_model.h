// The module's data model of in-meeting advertisements: the records pushed
// during a meeting, their material downloads and the waiting-room cache.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENTS_MODEL_H_
#define ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENTS_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "advertisements/inmeeting_model/advertisement_data_info.h"
#include "advertisements/inmeeting_model/advertisement_push_info.h"
#include "advertisements/inmeeting_model/inmeeting_advertisement_service_delegate.h"
#include "advertisements/inmeeting_model/material_download_slots.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/model/model_impl.h"
#include "util/app_lifecycle.h"
#include "zorvansdk/configure_value_delegate.h"
#include "zorvansdk/dynamic_res_delegate.h"
#include "zorvansdk/image_download_service.h"
#include "zorvansdk/xmpp_common_push_delegate.h"

namespace advertisements {

inline constexpr int kInmeetingAdvertisementsModelId = 0x3455458e;

// Calls.
inline constexpr int kInvokeCallGetAdvertisementInfo = 0x1c0a240c;
inline constexpr int kInvokeCallDeleteAdvertisementInfo = 0x4b3a875;
inline constexpr int kInvokeCallFunMakeClientEventNotice = 0x4157559c;
inline constexpr int kInvokeCallFunGetWaitRoomAdInfo = 0xf0751cf;
inline constexpr int kInvokeCallFunQueryWaitRoomAdInfo = 0x11533a53;
inline constexpr int kInvokeCallFunReportWaitRoomAdInfo = 0x3ef900d8;
inline constexpr int kInvokeCallFunNotifyWaitRoomAdVisibility = 0x736c766;
inline constexpr int kInvokeCallFunClearCacheWaitRoomAdInfo = 0x11669f24;

// Events.
inline constexpr unsigned kOnReceiveAdvertisementInfo = 0x11bee49d;
inline constexpr unsigned kOnAdvertisementMaterialDownloadComplete = 0x16371e18;
inline constexpr unsigned kDeleteAdvertisementInfo = 0x45cd2d72;
inline constexpr unsigned kQueryWaitRoomAdInfoComplete = 0x143ca92d;
inline constexpr unsigned kNotifyWaitRoomAdVisibility = 0x24f37407;

// Server push types: a new advertisement, and a withdrawn one.
inline constexpr int32_t kAdvertisementPushType = 21;
inline constexpr int32_t kAdvertisementWithdrawPushType = 22;

// Waiting-room cache
// The business id of the waiting-room advertisement: its query's, its
// reply's, its cache's "id" and its reports' "advertising_type".
inline constexpr int kWaitRoomAdBizId = 40;

// Everything runs on the host's UI thread; nothing here locks.
class InmeetingAdvertisementsModel
    : public framework::ModelImpl,
      public zorvansdk::IXmppCommonPushDelegate,
      public IInMeetingAdvertisementServiceDelegate,
      public zorvansdk::IImageDownloadService::DownloadDelegate,
      public zorvansdk::IDynamicResDelegate,
      public zorvansdk::IConfigureValueDelegate,
      public util::applifecycle::IAppLifecycleListener {
 public:
  using Variant = base::variant::Variant;

  InmeetingAdvertisementsModel();
  ~InmeetingAdvertisementsModel() override;

  void Init() override;
  void UnInit() override;
  bool Call(int id, const Variant* params, Variant* result) override;

  // util::applifecycle::IAppLifecycleListener: listened to, and ignored.
  void OnAppStateChanged(int64_t state) override;
  void OnAppWillQuit() override;

  // zorvansdk::IConfigureValueDelegate:
  void OnConfigureChange(const char* id, const char* configure,
                         const char* version,
                         zorvansdk::ConfigureValueState& state) override;

  // zorvansdk::IXmppCommonPushDelegate:
  void OnXmppCommonPushResult(int32_t push_type,
                              const base::json::JsonValue& payload) override;

  // IInMeetingAdvertisementServiceDelegate:
  void OnResponseQueryAdvertisementConfigComplete(
      const std::string& task_id, bool success, const std::string& msg,
      const base::json::JsonValue* data) override;

  // zorvansdk::IImageDownloadService::DownloadDelegate:
  void OnImageDownloadComplete(int32_t code, const char* url,
                               const char* path) override;

  // zorvansdk::IDynamicResDelegate:
  void OnDynamicResUpdateComplete(int32_t code, const char* path,
                                  const char* res_id,
                                  const char* version) override;

  bool InvokeCallGetAdvertisementInfo(const Variant* params, Variant* result);
  bool InvokeCallDeleteAdvertisementInfo(const Variant* params, Variant* result);
  bool InvokeCallFunMakeClientEventNotice(const Variant* params, Variant* result);
  bool InvokeCallFunGetWaitRoomAdInfo(const Variant* params, Variant* result);
  bool InvokeCallFunQueryWaitRoomAdInfo(const Variant* params, Variant* result);
  bool InvokeCallFunReportWaitRoomAdInfo(const Variant* params, Variant* result);
  bool InvokeCallFunNotifyWaitRoomAdVisibility(const Variant* params,
                                               Variant* result);
  bool InvokeCallFunClearCacheWaitRoomAdInfo(const Variant* params,
                                             Variant* result);

  // IInMeetingAdvertisementServiceDelegate: the reply of the waiting-room
  // query by kWaitRoomAdBizId.
  void OnResponseQueryAdByBizIdComplete(bool is_succeed, const std::string& msg,
                                        const std::string& data) override;

  // The analytics event of every type-21 push, counted before any switch.
  void ReportEasterEggAdPush(const AdvertisementPushInfo& info, int64_t tc_type);
  // Removes every record of the advertisement list with both ids; true when
  // one was. The download queue keeps its copies.
  bool DeleteAdvertisementDataInfo(const std::string& task_id,
                                   std::string material_id);

  // The reply of a notice handed on by InvokeCallFunMakeClientEventNotice.
  // Static: the notice service outlives the model, so the reply must not
  // reach a model that is gone.
  static void OnClientEventNoticeEnd(int status_code, long biz_code,
                                     std::string msg);

  // True when a download was started into the material (pendant) slot.
  bool DownloadAdvertisementMaterial(const std::string& url,
                                     const std::string& md5,
                                     const std::string& fmt);
  bool DownloadAdvertisementPendant(const std::string& url,
                                    const std::string& md5,
                                    const std::string& fmt);

  // Write `path` into the material (pendant) local path of every kept record
  // with that address; true when one was written. The queued copies keep
  // theirs empty: only the kept records are read back by callers.
  bool UpdateAdvertisementDataInfoByMaterialUrl(const std::string& url,
                                                const std::string& path);
  bool UpdateAdvertisementDataInfoByPendantUrl(const std::string& url,
                                               const std::string& path);

 private:
  void HandleAdvertisementPush(const AdvertisementPushInfo& info,
                               int64_t tc_type);
  void HandleWithdrawPush(const AdvertisementPushInfo& info);
  // Fetches `url` into the advertisement directory, under the MD5 of the
  // address; an older copy is replaced only by a download that succeeds.
  // Without an advertisement directory nothing starts and the slot is
  // emptied again; a start the service refuses fails the slot at once.
  bool StartDownload(zorvansdk::IImageDownloadService* service,
                     const std::string& url, const std::string& md5,
                     const char* exists_text, DownloadSlot* slot);
  // Both pictures of `record`; the advertisement in flight is `record` when
  // either started. True when its downloads are over already: a start was
  // refused and nothing is in flight.
  bool StartRecordDownloads(const AdvertisementDataInfo& record);
  // The advertisement `finished` has no picture in flight any more: tells
  // the business model, then starts the queue's head.
  void EndAdvertisementDownloads(AdvertisementIds finished);
  bool UpdateLocalPaths(const PictureMembers& picture, const std::string& url,
                        const std::string& path);
  void UnregisterPushes();
  // Dynamic resources, downloads and lifecycle notices.
  void RemoveFromHostServices();

  // Drops the registration of the cached advertisement's package, so that
  // an update of it cannot reach the advertisement that replaces it.
  void ForgetWaitRoomPackage();
  // Adds the package's picture and video paths to the cache.
  void LoadConfigDir(const std::string& dir);
  // The whole file at `path` parsed into `root`; false when it cannot be
  // read or is not JSON.
  bool GetJsonRoot(const std::string& path, base::json::JsonValue* root);
  // The media page address from the "web_url_info" configuration text.
  void ParseWebUrlInfo(const std::string& configure);

  DownloadSlot downloading_material_;
  DownloadSlot downloading_pendant_;
  std::string downloading_task_id_;
  // Set by StartDownload when the service refused a start.
  bool start_refused_ = false;
  std::string dynamic_res_path_;
  Variant cache_config_;
  std::string wait_room_task_id_;
  std::vector<AdvertisementDataInfo> download_list_;
  std::vector<AdvertisementDataInfo> advertisement_list_;
};

// Assigns the JSON's value to `*out`.
void JsonToVariant(const base::json::JsonValue& json,
                   base::variant::Variant* out);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENTS_MODEL_H_
