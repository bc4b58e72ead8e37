// One in-meeting advertisement as the backend's material answer describes
// it, flattened into the fields the easter egg reads.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_DATA_INFO_H_
#define ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_DATA_INFO_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/variant/variant.h"

namespace advertisements {

// A plain value, copied into the model's lists. Every number starts at 0 so
// that a field the answer leaves out still reads as something defined.
struct AdvertisementDataInfo {
  std::string redirect_type;
  std::string redirect_href;
  std::string is_need_auth;
  int64_t delay_time = 0;
  std::string show_time;
  std::string easter_egg_bg_color;
  std::string easter_egg_key;
  std::string easter_egg_link;
  std::string easter_egg_link_color;
  std::string easter_egg_material;
  std::string easter_egg_material_url;
  std::string easter_egg_material_fmt;
  std::string easter_egg_material_md5;
  std::string easter_egg_material_local_path;
  std::string easter_egg_pendant;
  std::string easter_egg_pendant_url;
  std::string easter_egg_pendant_fmt;
  std::string easter_egg_pendant_md5;
  std::string easter_egg_pendant_local_path;
  int64_t easter_egg_show_time = 0;
  std::string easter_egg_toast;
  std::string easter_egg_toast_color;
  int64_t pendant_show_time = 0;
  std::string group_id;
  std::string task_id;
  std::string material_id;
  int64_t tc_type = 0;
  std::string ad_type;
  std::string ad_interaction_type;
  std::string inner_redirect_href;
  std::string app_deep_link;
  std::string app_u_link;
  std::string app_h5_link;
  std::string mini_program_original_id;
  std::string mini_program_original_url;
  std::string ad_logo_text;
  std::string ad_logo_text_color;
  std::string open_app_id;
  std::string open_app_url;
  uint64_t start_time = 0;
  uint64_t end_time = 0;
};

// Keys of the record map: one per field, under the field's name.
inline constexpr size_t kAdvertisementDataInfoKeyCount = 41;

// Sets the record's keys on `map`: strings as strings, the four signed
// numbers as 64-bit integers, `start_time` and `end_time` as unsigned 64-bit
// integers. Every key is set, empty or not. A null `map` is ignored.
void AdvertisementDataInfoToVariant(const AdvertisementDataInfo& record,
                                    base::variant::Variant* map);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_DATA_INFO_H_
