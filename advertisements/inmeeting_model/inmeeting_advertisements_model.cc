#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

namespace advertisements {

InmeetingAdvertisementsModel::InmeetingAdvertisementsModel() = default;

InmeetingAdvertisementsModel::~InmeetingAdvertisementsModel() = default;

void InmeetingAdvertisementsModel::Init() {}

void InmeetingAdvertisementsModel::UnInit() {}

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

bool InmeetingAdvertisementsModel::InvokeCallGetAdvertisementInfo(
    const Variant*, Variant*) {
  return false;
}

bool InmeetingAdvertisementsModel::InvokeCallDeleteAdvertisementInfo(
    const Variant*, Variant*) {
  return false;
}

bool InmeetingAdvertisementsModel::InvokeCallFunMakeClientEventNotice(
    const Variant*, Variant*) {
  return false;
}

bool InmeetingAdvertisementsModel::InvokeCallFunGetWaitRoomAdInfo(
    const Variant*, Variant*) {
  return false;
}

bool InmeetingAdvertisementsModel::InvokeCallFunQueryWaitRoomAdInfo(
    const Variant*, Variant*) {
  return false;
}

bool InmeetingAdvertisementsModel::InvokeCallFunReportWaitRoomAdInfo(
    const Variant*, Variant*) {
  return false;
}

bool InmeetingAdvertisementsModel::InvokeCallFunNotifyWaitRoomAdVisibility(
    const Variant*, Variant*) {
  return false;
}

bool InmeetingAdvertisementsModel::InvokeCallFunClearCacheWaitRoomAdInfo(
    const Variant*, Variant*) {
  return false;
}

}  // namespace advertisements
