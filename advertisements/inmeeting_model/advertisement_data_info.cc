/*
 * Turns one advertisement record into a variant map keyed by field name. It first builds a
 * complete map of all 41 fields locally. A target that holds no map, or an empty one, is replaced
 * by that map whole. A target map that already has entries instead gets each field set onto it, so
 * its other keys survive.
 */
#include "advertisements/inmeeting_model/advertisement_data_info.h"

#include <utility>

namespace advertisements {

void AdvertisementDataInfoToVariant(const AdvertisementDataInfo& record,
                                    base::variant::Variant* map) {
  // A null target returns before any map is built.
  if (!map) return;
  using base::variant::Variant;
  // Built as the map itself, each key made once in its node, rather than
  // through Set's lookups and key copies; the keys come in the map's order,
  // so each lands at its end.
  Variant::Map fields;
  auto set = [&fields](const char* key, Variant value) {
    fields.emplace_hint(fields.end(), key, std::move(value));
  };
  // Explicit widths: the subscribers read these by type tag.
  auto i64 = [](int64_t v) { return Variant(static_cast<long long>(v)); };
  // Only start_time and end_time go through here, so a value above the signed 64-bit range stays
  // exact instead of turning negative.
  auto u64 = [](uint64_t v) {
    return Variant(static_cast<unsigned long long>(v));
  };
  set("ad_interaction_type", record.ad_interaction_type);
  set("ad_logo_text", record.ad_logo_text);
  set("ad_logo_text_color", record.ad_logo_text_color);
  set("ad_type", record.ad_type);
  set("app_deep_link", record.app_deep_link);
  set("app_h5_link", record.app_h5_link);
  set("app_u_link", record.app_u_link);
  set("delay_time", i64(record.delay_time));
  set("easter_egg_bg_color", record.easter_egg_bg_color);
  set("easter_egg_key", record.easter_egg_key);
  set("easter_egg_link", record.easter_egg_link);
  set("easter_egg_link_color", record.easter_egg_link_color);
  set("easter_egg_material", record.easter_egg_material);
  set("easter_egg_material_fmt", record.easter_egg_material_fmt);
  set("easter_egg_material_local_path", record.easter_egg_material_local_path);
  set("easter_egg_material_md5", record.easter_egg_material_md5);
  set("easter_egg_material_url", record.easter_egg_material_url);
  set("easter_egg_pendant", record.easter_egg_pendant);
  set("easter_egg_pendant_fmt", record.easter_egg_pendant_fmt);
  set("easter_egg_pendant_local_path", record.easter_egg_pendant_local_path);
  set("easter_egg_pendant_md5", record.easter_egg_pendant_md5);
  set("easter_egg_pendant_url", record.easter_egg_pendant_url);
  set("easter_egg_show_time", i64(record.easter_egg_show_time));
  set("easter_egg_toast", record.easter_egg_toast);
  set("easter_egg_toast_color", record.easter_egg_toast_color);
  set("end_time", u64(record.end_time));
  set("group_id", record.group_id);
  set("inner_redirect_href", record.inner_redirect_href);
  set("is_need_auth", record.is_need_auth);
  set("material_id", record.material_id);
  set("mini_program_original_id", record.mini_program_original_id);
  set("mini_program_original_url", record.mini_program_original_url);
  set("open_app_id", record.open_app_id);
  set("open_app_url", record.open_app_url);
  set("pendant_show_time", i64(record.pendant_show_time));
  set("redirect_href", record.redirect_href);
  set("redirect_type", record.redirect_type);
  set("show_time", record.show_time);
  set("start_time", u64(record.start_time));
  set("task_id", record.task_id);
  set("tc_type", i64(record.tc_type));
  // Replacing is the cheap path: a string variant or an empty map becomes exactly the 41 keys,
  // with nothing to keep.
  if (!map->IsMap() || map->AsMap().empty()) {
    *map = Variant(std::move(fields));
    return;
  }
  // Merging into a filled map: each of the 41 keys is overwritten, and keys the record has no
  // field for stay as they were. The values can be moved out because `fields` is dropped right
  // after.
  for (auto& [key, value] : fields) map->Set(key, std::move(value));
}

}  // namespace advertisements
