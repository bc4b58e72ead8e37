#include "advertisements/inmeeting_model/advertisement_data_info.h"

namespace advertisements {

void AdvertisementDataInfoToVariant(const AdvertisementDataInfo& record,
                                    base::variant::Variant* map) {
  if (!map) return;
  using base::variant::Variant;
  // Explicit widths: the subscribers read these by type tag.
  auto i64 = [](int64_t v) { return Variant(static_cast<long long>(v)); };
  auto u64 = [](uint64_t v) {
    return Variant(static_cast<unsigned long long>(v));
  };
  map->Set("redirect_type", record.redirect_type);
  map->Set("redirect_href", record.redirect_href);
  map->Set("is_need_auth", record.is_need_auth);
  map->Set("delay_time", i64(record.delay_time));
  map->Set("show_time", record.show_time);
  map->Set("easter_egg_bg_color", record.easter_egg_bg_color);
  map->Set("easter_egg_key", record.easter_egg_key);
  map->Set("easter_egg_link", record.easter_egg_link);
  map->Set("easter_egg_link_color", record.easter_egg_link_color);
  map->Set("easter_egg_material", record.easter_egg_material);
  map->Set("easter_egg_material_url", record.easter_egg_material_url);
  map->Set("easter_egg_material_fmt", record.easter_egg_material_fmt);
  map->Set("easter_egg_material_md5", record.easter_egg_material_md5);
  map->Set("easter_egg_material_local_path",
           record.easter_egg_material_local_path);
  map->Set("easter_egg_pendant", record.easter_egg_pendant);
  map->Set("easter_egg_pendant_url", record.easter_egg_pendant_url);
  map->Set("easter_egg_pendant_fmt", record.easter_egg_pendant_fmt);
  map->Set("easter_egg_pendant_md5", record.easter_egg_pendant_md5);
  map->Set("easter_egg_pendant_local_path",
           record.easter_egg_pendant_local_path);
  map->Set("easter_egg_show_time", i64(record.easter_egg_show_time));
  map->Set("easter_egg_toast", record.easter_egg_toast);
  map->Set("easter_egg_toast_color", record.easter_egg_toast_color);
  map->Set("pendant_show_time", i64(record.pendant_show_time));
  map->Set("group_id", record.group_id);
  map->Set("task_id", record.task_id);
  map->Set("material_id", record.material_id);
  map->Set("tc_type", i64(record.tc_type));
  map->Set("ad_type", record.ad_type);
  map->Set("ad_interaction_type", record.ad_interaction_type);
  map->Set("inner_redirect_href", record.inner_redirect_href);
  map->Set("app_deep_link", record.app_deep_link);
  map->Set("app_u_link", record.app_u_link);
  map->Set("app_h5_link", record.app_h5_link);
  map->Set("mini_program_original_id", record.mini_program_original_id);
  map->Set("mini_program_original_url", record.mini_program_original_url);
  map->Set("ad_logo_text", record.ad_logo_text);
  map->Set("ad_logo_text_color", record.ad_logo_text_color);
  map->Set("open_app_id", record.open_app_id);
  map->Set("open_app_url", record.open_app_url);
  map->Set("start_time", u64(record.start_time));
  map->Set("end_time", u64(record.end_time));
}

}  // namespace advertisements
