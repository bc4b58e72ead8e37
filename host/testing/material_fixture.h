// Material answers of the backend built at run time, with the nested
// descriptions encoded the way the backend sends them: a picture is a string
// of JSON text {"url", "content"} whose "content" is Base64 of JSON text
// {"md5", "format"}; the app-box, third-app and logo sub-objects are Base64
// of JSON text.
#ifndef HOST_TESTING_MATERIAL_FIXTURE_H_
#define HOST_TESTING_MATERIAL_FIXTURE_H_

#include <cstdint>
#include <string>

#include "base/json/json_value.h"
#include "host/testing/fixture_backend.h"

namespace host {
namespace testing {

inline constexpr char kMaterialDataPath[] =
    "/v2/activity-logic/adverting/get-material-data";
inline constexpr char kClientEventNoticePath[] =
    "/v2/activity-logic/adverting/client-event-notice";

// Base64 of the value's compact JSON text.
std::string Base64Json(const base::json::JsonValue& value);
// The JSON value whose text Base64 `text` holds; null when it does not.
base::json::JsonValue DecodeBase64Json(const std::string& text);

struct PictureFixture {
  std::string url;
  std::string md5;
  std::string format = "png";
};
// {"url": url, "content": Base64 of {"md5": md5, "format": format}} as text.
std::string PictureDescription(const PictureFixture& picture);

// Every key of a material answer; the defaults make a complete easter egg.
struct MaterialFixture {
  std::string task_id = "t1";
  std::string material_id = "m1";
  std::string ad_type = "1";
  int64_t tc_type = 2;
  std::string redirect_type = "1";
  std::string redirect_href = "https://ads.zorvan.test/landing";
  std::string is_need_auth = "0";
  std::string show_time;
  int64_t delay_time = 3;
  int64_t easter_egg_show_time = 5;
  int64_t pendant_show_time = 30;
  std::string easter_egg_bg_color = "#FFFFFF";
  std::string easter_egg_key = "k1";
  std::string easter_egg_link = "More";
  std::string easter_egg_link_color = "#0066FF";
  std::string easter_egg_toast = "Hello";
  std::string easter_egg_toast_color = "#000000";
  std::string group_id = "g1";
  std::string ad_interaction_type = "1";
  std::string inner_redirect_href;
  std::string mini_program_original_id;
  std::string mini_program_original_url;
  int64_t start_time = 1700000000;
  int64_t end_time = 1800000000;
  PictureFixture material{"http://127.0.0.1/m1.png",
                          "9e107d9d372bb6826bd81d3542a419d6", "png"};
  PictureFixture pendant{"http://127.0.0.1/p1.gif",
                         "e4d909c290d0fb1ca068ffaddf22cbd0", "gif"};
  std::string open_app_id = "app42";
  std::string open_app_url = "https://apps.zorvan.test/42";
  std::string u_link = "https://u.zorvan.test/x";
  std::string deep_link = "zorvanapp://open/x";
  std::string h5 = "https://h5.zorvan.test/x";
  std::string ad_logo_text = "AD";
  std::string ad_logo_text_color = "#FFFFFF";
};

// The "data" object of a material answer. Tests change or drop keys of the
// result with Set before sending it.
base::json::JsonValue MaterialData(const MaterialFixture& fixture);
// A successful answer carrying MaterialData(fixture).
BackendReply MaterialReply(const MaterialFixture& fixture);

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_MATERIAL_FIXTURE_H_
