#include "advertisements/inmeeting_model/advertisement_data_info_parser.h"

#include <optional>
#include <utility>
#include <vector>

#include "advertisements/module/log_writer.h"
#include "util/crypto.h"

namespace advertisements {
namespace {

using base::json::JsonValue;

enum class Nested { kObject, kParseError, kNotObject };

// Parses JSON text that is expected to hold an object.
Nested ParseNested(const std::string& text, JsonValue* out) {
  if (out->ParseFromJson(text) != 0) return Nested::kParseError;
  return out->IsObject() ? Nested::kObject : Nested::kNotObject;
}

// A number that the answer gives only when it is an integer: kept as the
// field's unsigned value, with anything not above 0 read as 0. Anything
// else leaves the field as it was.
void ReadPositiveInteger(const JsonValue& value, uint64_t* field) {
  if (!value.IsInteger()) return;
  // AsUint64 reads a negative value as 0 and keeps one above the signed
  // range exactly.
  *field = value.AsUint64();
}

struct PictureFields {
  const std::string* description;
  std::string* url;
  std::string* md5;
  std::string* fmt;
};

enum class Picture { kRead, kParseError, kNotObject, kContentError };

// A picture description: JSON text {"url", "content"} whose "content" is
// Base64 of JSON text {"md5", "format"}. The URL stays when only the content
// is unreadable.
Picture ReadPicture(const PictureFields& fields) {
  JsonValue description;
  switch (ParseNested(*fields.description, &description)) {
    case Nested::kParseError:
      return Picture::kParseError;
    case Nested::kNotObject:
      return Picture::kNotObject;
    case Nested::kObject:
      break;
  }
  *fields.url = description["url"].AsString();
  JsonValue content;
  if (content.ParseFromJson(
          util::crypto::Decode64(description["content"].AsString())) != 0) {
    return Picture::kContentError;
  }
  // The content's kind is not checked: a non-object simply reads as empty.
  *fields.md5 = content["md5"].AsString();
  *fields.fmt = content["format"].AsString();
  return Picture::kRead;
}

void PictureFallback(const PictureFields& fields) {
  fields.md5->clear();
  *fields.fmt = "png";
}

// A part of the answer whose value is Base64 of JSON text of an object, and
// the record's string fields it fills.
struct NestedObject {
  struct Field {
    const char* key;
    std::string AdvertisementDataInfo::*member;
  };
  const char* answer_key;
  const char* parse_warning;
  const char* object_warning;
  std::vector<Field> fields;
};

// Fills `part`'s fields of `record`, or empties them when the part cannot be
// read. Returns the warning for the caller to log, or null; the caller logs
// so that each line names the step it belongs to. `decoded`, when given,
// receives the decoded text once there is any.
const char* ReadNestedObject(const JsonValue& json, const NestedObject& part,
                             AdvertisementDataInfo* record,
                             std::optional<std::string>* decoded = nullptr) {
  const char* warning = nullptr;
  JsonValue sub;
  Nested outcome = Nested::kNotObject;
  if (!json.IsObject()) {
    warning = "base json is not object";
  } else if (!record) {
    return "null pointer";
  } else {
    std::string text =
        util::crypto::Decode64(json[part.answer_key].AsString());
    outcome = ParseNested(text, &sub);
    if (outcome == Nested::kParseError) {
      warning = part.parse_warning;
    } else if (outcome == Nested::kNotObject) {
      warning = part.object_warning;
    }
    if (decoded) *decoded = std::move(text);
  }
  if (!record) return warning;
  for (const NestedObject::Field& field : part.fields) {
    if (outcome == Nested::kObject) {
      record->*field.member = sub[field.key].AsString();
    } else {
      (record->*field.member).clear();
    }
  }
  return warning;
}

}  // namespace

int ParseAdvertisementResponse(const std::string& task_id,
                               const JsonValue* data,
                               AdvertisementDataInfo* record) {
  if (!record) {
    ADV_LOG(3) << "null pointer";
    return kAdvertisementResponseNoShowReason;
  }
  JsonValue json;
  if (!data || json.ParseFromJson(data->AsString()) != 0) {
    ADV_LOG(3) << "advertisement is not json, task id: " << task_id;
    return kAdvertisementResponseNoShowReason;
  }
  // A blank record would replace an advertisement the easter egg already
  // holds and stall the download queue, so JSON that is no object ends here.
  if (!json.IsObject()) return kAdvertisementResponseNoShowReason;

  AdvertisementDataInfo parsed;
  ParseAdvertisementDataInfo(json, &parsed);
  ParseMaterialDataInfo(&parsed);
  ParsePendantDataInfo(&parsed);
  ParseAppboxThirdAppDataInfo(json, &parsed);
  ParseThirdAppDataInfo(json, &parsed);
  ParseAdvLogoDataInfo(json, &parsed);
  *record = std::move(parsed);
  return 0;
}

void ParseAdvertisementDataInfo(const JsonValue& json,
                                AdvertisementDataInfo* record) {
  if (!json.IsObject()) return;
  if (!record) {
    ADV_LOG(3) << "null pointer";
    return;
  }
  record->redirect_type = json["redirect_type"].AsString();
  record->redirect_href = json["redirect_href"].AsString();
  record->is_need_auth = json["is_need_auth"].AsString();
  record->show_time = json["show_time"].AsString();
  record->easter_egg_bg_color = json["easter_egg_bg_color"].AsString();
  record->easter_egg_key = json["easter_egg_key"].AsString();
  record->easter_egg_link = json["easter_egg_link"].AsString();
  record->easter_egg_link_color = json["easter_egg_link_color"].AsString();
  record->easter_egg_material = json["easter_egg_material"].AsString();
  record->easter_egg_pendant = json["easter_egg_pendant"].AsString();
  record->easter_egg_toast = json["easter_egg_toast"].AsString();
  record->easter_egg_toast_color = json["easter_egg_toast_color"].AsString();
  record->group_id = json["group_id"].AsString();
  record->task_id = json["task_id"].AsString();
  record->material_id = json["material_id"].AsString();
  record->ad_type = json["ad_type"].AsString();
  record->ad_interaction_type = json["ad_interaction_type"].AsString();
  record->inner_redirect_href = json["inner_redirect_href"].AsString();
  record->mini_program_original_id =
      json["mini_program_original_id"].AsString();
  record->mini_program_original_url =
      json["mini_program_original_url"].AsString();

  record->delay_time = json["delay_time"].AsInteger();
  record->easter_egg_show_time = json["easter_egg_show_time"].AsInteger();
  record->pendant_show_time = json["pendant_show_time"].AsInteger();
  record->tc_type = json["tc_type"].AsInteger();

  ReadPositiveInteger(json["start_time"], &record->start_time);
  ReadPositiveInteger(json["end_time"], &record->end_time);
}

void ParseMaterialDataInfo(AdvertisementDataInfo* record) {
  if (!record) {
    ADV_LOG(3) << "null pointer";
    return;
  }
  const PictureFields fields{&record->easter_egg_material,
                             &record->easter_egg_material_url,
                             &record->easter_egg_material_md5,
                             &record->easter_egg_material_fmt};
  switch (ReadPicture(fields)) {
    case Picture::kRead:
      return;
    case Picture::kParseError:
      ADV_LOG(3) << "material json parse error";
      break;
    case Picture::kNotObject:
      ADV_LOG(3) << "material json is not object";
      break;
    case Picture::kContentError:
      ADV_LOG(3) << "content json parse error";
      break;
  }
  PictureFallback(fields);
}

void ParsePendantDataInfo(AdvertisementDataInfo* record) {
  if (!record) {
    ADV_LOG(3) << "null pointer";
    return;
  }
  const PictureFields fields{&record->easter_egg_pendant,
                             &record->easter_egg_pendant_url,
                             &record->easter_egg_pendant_md5,
                             &record->easter_egg_pendant_fmt};
  switch (ReadPicture(fields)) {
    case Picture::kRead:
      return;
    case Picture::kParseError:
      ADV_LOG(3) << "pendant json parse error";
      break;
    case Picture::kNotObject:
      ADV_LOG(3) << "pendant json is not object";
      break;
    case Picture::kContentError:
      ADV_LOG(3) << "content json parse error";
      break;
  }
  PictureFallback(fields);
}

void ParseAppboxThirdAppDataInfo(const JsonValue& json,
                                 AdvertisementDataInfo* record) {
  const NestedObject appbox{
      "app_box_open_app_data",
      "appbox third app json parse error",
      "appbox third app json is not object",
      {{"open_app_id", &AdvertisementDataInfo::open_app_id},
       {"open_app_url", &AdvertisementDataInfo::open_app_url}}};
  std::optional<std::string> decoded;
  const char* warning = ReadNestedObject(json, appbox, record, &decoded);
  if (decoded) {
    ADV_LOG(6) << "appbox third app info: " << *decoded;
  }
  if (warning) {
    ADV_LOG(3) << warning;
  }
}

void ParseThirdAppDataInfo(const JsonValue& json,
                           AdvertisementDataInfo* record) {
  const NestedObject third_app{
      "third_app_data",
      "third app json parse error",
      "third app json is not object",
      {{"u_link", &AdvertisementDataInfo::app_u_link},
       {"deep_link", &AdvertisementDataInfo::app_deep_link},
       {"h5", &AdvertisementDataInfo::app_h5_link}}};
  if (const char* warning = ReadNestedObject(json, third_app, record)) {
    ADV_LOG(3) << warning;
  }
}

void ParseAdvLogoDataInfo(const JsonValue& json,
                          AdvertisementDataInfo* record) {
  const NestedObject logo{
      "ad_logo_data",
      "adv logo json parse error",
      "adv logo json is not object",
      {{"ad_logo_text", &AdvertisementDataInfo::ad_logo_text},
       {"ad_logo_text_color", &AdvertisementDataInfo::ad_logo_text_color}}};
  if (const char* warning = ReadNestedObject(json, logo, record)) {
    ADV_LOG(3) << warning;
  }
}

}  // namespace advertisements
