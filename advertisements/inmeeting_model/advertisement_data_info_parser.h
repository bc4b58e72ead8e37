// Reading a material answer into an advertisement record. The answer's data
// text is a JSON object; its picture descriptions are JSON text in strings
// whose "content" is Base64 of JSON text, and its app-box, third-app and
// logo parts are Base64 of JSON text. Nothing here trusts any of those
// layers: a part that cannot be read leaves its fields at their fallback and
// logs one warning, and the rest of the record is still filled.
// Defined with the model, the one source unit its lines may name.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_DATA_INFO_PARSER_H_
#define ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_DATA_INFO_PARSER_H_

#include <string>

#include "advertisements/inmeeting_model/advertisement_data_info.h"
#include "base/json/json_value.h"

namespace advertisements {

// What a material answer's data gave.
enum class MaterialAnswer {
  kRecord,     // `record` now holds the advertisement
  kNotJson,    // the data text is not JSON (or there is none)
  kNotObject,  // JSON, but not an object; or no record to fill
};

// Turns the data of a material answer (`data`: a JSON string value holding
// the answer's data text) into `record`; `record` is untouched unless the
// answer is kRecord. The handler that calls this writes the lines about the
// answer as a whole; the steps below write their own.
MaterialAnswer ParseAdvertisementResponse(const base::json::JsonValue* data,
                                          AdvertisementDataInfo* record);

// The six steps of that reading, in its order, on an answer already read
// into a tree; each writes only its own fields. ParseAdvertisementResponse
// reads the text in one pass instead, and gives the same record and lines.
// The answer's own keys; nothing happens unless `json` is an object.
void ParseAdvertisementDataInfo(const base::json::JsonValue& json,
                                AdvertisementDataInfo* record);
// `easter_egg_material` -> its url, md5 and format.
void ParseMaterialDataInfo(AdvertisementDataInfo* record);
// `easter_egg_pendant` -> its url, md5 and format.
void ParsePendantDataInfo(AdvertisementDataInfo* record);
// "app_box_open_app_data" -> `open_app_id`, `open_app_url`.
void ParseAppboxThirdAppDataInfo(const base::json::JsonValue& json,
                                 AdvertisementDataInfo* record);
// "third_app_data" -> `app_u_link`, `app_deep_link`, `app_h5_link`.
void ParseThirdAppDataInfo(const base::json::JsonValue& json,
                           AdvertisementDataInfo* record);
// "ad_logo_data" -> `ad_logo_text`, `ad_logo_text_color`.
void ParseAdvLogoDataInfo(const base::json::JsonValue& json,
                          AdvertisementDataInfo* record);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_DATA_INFO_PARSER_H_
