/*
 * Builds the JSON that a material answer's data carries from a MaterialFixture, nesting some
 * sub-objects as Base64 of their JSON text. Object assembles a JSON object from key-value pairs;
 * Base64Json and DecodeBase64Json convert between a value and Base64 of its text;
 * PictureDescription turns a picture into JSON text whose content member is itself Base64 JSON.
 * MaterialData combines them into the data object, and MaterialReply wraps that as a successful
 * backend reply.
 */
#include "host/testing/material_fixture.h"

#include "util/crypto.h"

namespace host {
namespace testing {
namespace {

using base::json::JsonValue;

// Calls Set once for each pair, in list order.
JsonValue Object(
    std::initializer_list<std::pair<const char*, JsonValue>> members) {
  JsonValue object = JsonValue::Object();
  for (const auto& [key, value] : members) object.Set(key, value);
  return object;
}

}  // namespace

std::string Base64Json(const JsonValue& value) {
  // ToString gives the text that is encoded; MaterialData uses this for the app-box, third-app and
  // logo members.
  return util::crypto::Encode64(value.ToString());
}

JsonValue DecodeBase64Json(const std::string& text) {
  JsonValue value;
  // Any nonzero result of ParseFromJson counts as failure, and a fresh default value is returned
  // rather than the partly filled one.
  if (value.ParseFromJson(util::crypto::Decode64(text)) != 0) {
    return JsonValue();
  }
  return value;
}

// The md5 and format go inside content as Base64 while the url stays readable in the outer text;
// the outer object is returned as text, so the material data holds each picture as a string
// member.
std::string PictureDescription(const PictureFixture& picture) {
  const JsonValue content =
      Object({{"md5", picture.md5}, {"format", picture.format}});
  return Object({{"url", picture.url}, {"content", Base64Json(content)}})
      .ToString();
}

JsonValue MaterialData(const MaterialFixture& f) {
  // Each member maps to a key of the same name with the member's own type: is_need_auth and
  // redirect_type travel as strings, while tc_type and the times travel as numbers.
  return Object({
      {"task_id", f.task_id},
      {"material_id", f.material_id},
      {"ad_type", f.ad_type},
      {"tc_type", f.tc_type},
      {"redirect_type", f.redirect_type},
      {"redirect_href", f.redirect_href},
      {"is_need_auth", f.is_need_auth},
      {"show_time", f.show_time},
      {"delay_time", f.delay_time},
      {"easter_egg_show_time", f.easter_egg_show_time},
      {"pendant_show_time", f.pendant_show_time},
      {"easter_egg_bg_color", f.easter_egg_bg_color},
      {"easter_egg_key", f.easter_egg_key},
      {"easter_egg_link", f.easter_egg_link},
      {"easter_egg_link_color", f.easter_egg_link_color},
      {"easter_egg_toast", f.easter_egg_toast},
      {"easter_egg_toast_color", f.easter_egg_toast_color},
      {"group_id", f.group_id},
      {"ad_interaction_type", f.ad_interaction_type},
      {"inner_redirect_href", f.inner_redirect_href},
      {"mini_program_original_id", f.mini_program_original_id},
      {"mini_program_original_url", f.mini_program_original_url},
      {"start_time", f.start_time},
      {"end_time", f.end_time},
      {"easter_egg_material", PictureDescription(f.material)},
      {"easter_egg_pendant", PictureDescription(f.pendant)},
      {"app_box_open_app_data",
       Base64Json(Object({{"open_app_id", f.open_app_id},
                          {"open_app_url", f.open_app_url}}))},
      {"third_app_data",
       Base64Json(Object(
           {{"u_link", f.u_link}, {"deep_link", f.deep_link}, {"h5", f.h5}}))},
      {"ad_logo_data",
       Base64Json(Object({{"ad_logo_text", f.ad_logo_text},
                          {"ad_logo_text_color", f.ad_logo_text_color}}))},
  });
}

BackendReply MaterialReply(const MaterialFixture& fixture) {
  // Only the data object is built here; the surrounding envelope comes from BackendReply::Success.
  return BackendReply::Success(MaterialData(fixture));
}

}  // namespace testing
}  // namespace host
