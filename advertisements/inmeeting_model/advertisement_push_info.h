// The ids that one advertisement push names.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_PUSH_INFO_H_
#define ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_PUSH_INFO_H_

#include <string>

namespace advertisements {

struct AdvertisementPushInfo {
  std::string task_id;
  std::string material_id;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_PUSH_INFO_H_
