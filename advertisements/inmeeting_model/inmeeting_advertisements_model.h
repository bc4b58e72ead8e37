// The module's data model of in-meeting advertisements: the records pushed
// during a meeting, their material downloads and the waiting-room cache.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENTS_MODEL_H_
#define ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENTS_MODEL_H_

#include <string>

#include "base/variant/variant.h"
#include "framework/model/model_impl.h"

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

class InmeetingAdvertisementsModel : public framework::ModelImpl {
 public:
  using Variant = base::variant::Variant;

  InmeetingAdvertisementsModel();
  ~InmeetingAdvertisementsModel() override;

  void Init() override;
  void UnInit() override;
  bool Call(int id, const Variant* params, Variant* result) override;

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

 private:
  std::string downloading_material_url_;
  std::string downloading_material_fmt_;
  std::string downloading_pendant_url_;
  std::string downloading_pendant_fmt_;
  std::string downloading_task_id_;
  std::string dynamic_res_path_;
  Variant cache_config_;
  std::string wait_room_task_id_;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENTS_MODEL_H_
