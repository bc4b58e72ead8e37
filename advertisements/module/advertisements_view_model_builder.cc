#include "advertisements/module/advertisements_view_model_builder.h"

#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"
#include "advertisements/home_banner/operating_banner_view_model.h"
#include "advertisements/module/log_writer.h"
#include "advertisements/waiting_room/wait_room_ad_view_model.h"

namespace advertisements {

framework::StatefulViewModel* CreateViewModelById(int type) {
  // Every field of these view models and their bases has its initialiser
  // where it is declared, so each starts from a known value whatever its
  // constructor does.
  switch (type) {
    case kInmeetingAdvertisementsViewModelType:
      return new InmeetingAdvertisementsViewModel();
    case kOperatingBannerViewModelType:
      return new OperatingBannerViewModel();
    case kWaitRoomAdViewModelType:
      return new WaitRoomAdViewModel();
    default:
      return nullptr;
  }
}

std::shared_ptr<framework::StatefulViewModel> Build(int type) {
  std::shared_ptr<framework::StatefulViewModel> view_model(
      CreateViewModelById(type));
  if (view_model) {
    view_model->SetType(type);
  } else {
    ADV_LOG(1) << "vm can not be null!";
  }
  return view_model;
}

}  // namespace advertisements
