#include "advertisements/inmeeting_model/material_answer_reader.h"

#include <utility>

#include "util/crypto.h"

namespace advertisements {
namespace {

using base::json::JsonValue;

enum class Picture { kRead, kParseError, kNotObject, kContentError };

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
  std::string url = description["url"].AsString();
  // The address travels on as a C string: cut at a zero byte, its download
  // would complete under an address no slot holds and stall the queue.
  if (url.find('\0') != std::string::npos) return Picture::kParseError;
  *fields.url = std::move(url);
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

}  // namespace

Nested ParseNested(const std::string& text, JsonValue* out) {
  if (out->ParseFromJson(text) != 0) return Nested::kParseError;
  return out->IsObject() ? Nested::kObject : Nested::kNotObject;
}

void ReadPositiveInteger(const JsonValue& value, uint64_t* field) {
  if (!value.IsInteger()) return;
  // AsUint64 reads a negative value as 0 and keeps one above the signed
  // range exactly.
  *field = value.AsUint64();
}

const char* ReadPictureOrFallback(const PictureFields& fields,
                                  const char* parse_warning,
                                  const char* not_object_warning) {
  const char* warning = nullptr;
  switch (ReadPicture(fields)) {
    case Picture::kRead:
      return nullptr;
    case Picture::kParseError:
      warning = parse_warning;
      break;
    case Picture::kNotObject:
      warning = not_object_warning;
      break;
    case Picture::kContentError:
      warning = "content json parse error";
      break;
  }
  fields.md5->clear();
  *fields.fmt = "png";
  return warning;
}

const char* ReadNestedObject(const JsonValue& json, const NestedObject& part,
                             AdvertisementDataInfo* record,
                             std::optional<std::string>* decoded) {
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

}  // namespace advertisements
