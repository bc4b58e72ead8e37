// The pure steps of reading a material answer: nested JSON texts, picture
// descriptions and Base64 sub-objects. Nothing here logs; each step returns
// what went wrong, and the parsers in the model's unit write the line.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_MATERIAL_ANSWER_READER_H_
#define ADVERTISEMENTS_INMEETING_MODEL_MATERIAL_ANSWER_READER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "advertisements/inmeeting_model/advertisement_data_info.h"
#include "base/json/json_value.h"

namespace advertisements {

enum class Nested { kObject, kParseError, kNotObject };

// Reads JSON text that is expected to hold an object: `values[i]` receives
// the string under `keys[i]` at its top level, "" for one absent or of
// another kind (of duplicate keys, the last counts). Only those strings are
// kept: these parts are read for a few fields each, so no tree is built.
// Nesting deeper than JsonValue::kMaxDepth reads as a parse error.
Nested ReadNestedStrings(const std::string& text, const char* const* keys,
                         std::string* values, size_t count);

// The answer's Base64 parts, as the answer gives them ("" for one absent
// or not a string).
struct AnswerParts {
  std::string app_box;    // "app_box_open_app_data"
  std::string third_app;  // "third_app_data"
  std::string logo;       // "ad_logo_data"
};

enum class AnswerText { kObject, kNotJson, kNotObject };

// Reads the answer's data text in one pass, with no tree built: the
// answer's own string and number keys into `record` (the fields a tree read
// with JsonValue's AsString / AsInteger / ReadPositiveInteger would give, the
// last of duplicate keys counting), and its Base64 parts into `parts`.
// `record` and `parts` are to start blank; on anything but kObject they hold
// no meaning. Nesting deeper than JsonValue::kMaxDepth is not JSON.
AnswerText ReadAnswerFields(const std::string& text,
                            AdvertisementDataInfo* record, AnswerParts* parts);

// A number that the answer gives only when it is an integer: kept as the
// field's unsigned value, with anything not above 0 read as 0. Anything
// else leaves the field as it was.
void ReadPositiveInteger(const base::json::JsonValue& value, uint64_t* field);

struct PictureFields {
  const std::string* description;
  std::string* url;
  std::string* md5;
  std::string* fmt;
};

// Reads one picture description: JSON text {"url", "content"} whose
// "content" is Base64 of JSON text {"md5", "format"}. When it cannot be
// read the fields fall back to no md5 and "png"; the warning for the caller
// to log, or null when it was read. The URL stays when only the content is
// unreadable.
const char* ReadPictureOrFallback(const PictureFields& fields,
                                  const char* parse_warning,
                                  const char* not_object_warning);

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
// read. Returns the warning for the caller to log, or null. `decoded`, when
// given, receives the decoded text once there is any.
const char* ReadNestedObject(const base::json::JsonValue& json,
                             const NestedObject& part,
                             AdvertisementDataInfo* record,
                             std::optional<std::string>* decoded = nullptr);
// The same, from the part's value (`encoded`: the string under
// `part.answer_key` of an answer that is an object).
const char* ReadNestedObjectValue(const std::string& encoded,
                                  const NestedObject& part,
                                  AdvertisementDataInfo* record,
                                  std::optional<std::string>* decoded = nullptr);

// Where a part is read from: the answer as a tree (`json`), or the part's
// value a one-pass read took out of the answer's text (`encoded`).
struct PartSource {
  const base::json::JsonValue* json;
  const std::string* encoded;
};
const char* ReadNestedObject(const PartSource& source, const NestedObject& part,
                             AdvertisementDataInfo* record,
                             std::optional<std::string>* decoded = nullptr);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_MATERIAL_ANSWER_READER_H_
