#include "advertisements/inmeeting_model/material_answer_reader.h"

#include <exception>
#include <utility>

#include "util/crypto.h"

namespace advertisements {
namespace {

using base::json::JsonValue;

// Receives the parser's events and keeps the top-level strings asked for.
class NestedStrings {
 public:
  using Json = JsonValue::Json;

  NestedStrings(const char* const* keys, std::string* values, size_t count)
      : keys_(keys), values_(values), count_(count) {}

  bool root_is_object() const { return root_is_object_; }

  bool null() { return Scalar(); }
  bool boolean(bool) { return Scalar(); }
  bool number_integer(Json::number_integer_t) { return Scalar(); }
  bool number_unsigned(Json::number_unsigned_t) { return Scalar(); }
  bool number_float(Json::number_float_t, const Json::string_t&) {
    return Scalar();
  }
  bool binary(Json::binary_t&) { return Scalar(); }
  bool string(Json::string_t& text) {
    if (depth_ == 1 && target_) *target_ = text;
    target_ = nullptr;
    return true;
  }
  bool start_object(std::size_t) {
    if (depth_ == 0) root_is_object_ = true;
    return Open();
  }
  bool start_array(std::size_t) { return Open(); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(Json::string_t& name) {
    target_ = nullptr;
    if (depth_ != 1 || !root_is_object_) return true;
    for (size_t i = 0; i < count_; ++i) {
      if (name == keys_[i]) {
        target_ = &values_[i];
        break;
      }
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // A value of another kind under a key asked for reads as "".
  bool Scalar() {
    if (target_) target_->clear();
    target_ = nullptr;
    return true;
  }
  bool Open() {
    Scalar();
    return ++depth_ <= JsonValue::kMaxDepth;
  }
  bool Close() {
    --depth_;
    return true;
  }

  const char* const* keys_;
  std::string* values_;
  size_t count_;
  std::string* target_ = nullptr;
  int depth_ = 0;
  bool root_is_object_ = false;
};

enum class Picture { kRead, kParseError, kNotObject, kContentError };

Picture ReadPicture(const PictureFields& fields) {
  static constexpr const char* kDescriptionKeys[] = {"url", "content"};
  std::string description[2];
  switch (ReadNestedStrings(*fields.description, kDescriptionKeys,
                            description, 2)) {
    case Nested::kParseError:
      return Picture::kParseError;
    case Nested::kNotObject:
      return Picture::kNotObject;
    case Nested::kObject:
      break;
  }
  std::string& url = description[0];
  // The address travels on as a C string: cut at a zero byte, its download
  // would complete under an address no slot holds and stall the queue.
  if (url.find('\0') != std::string::npos) return Picture::kParseError;
  *fields.url = std::move(url);
  // The content's kind is not checked: a non-object simply reads as empty.
  static constexpr const char* kContentKeys[] = {"md5", "format"};
  std::string content[2];
  if (ReadNestedStrings(util::crypto::Decode64(description[1]), kContentKeys,
                        content, 2) == Nested::kParseError) {
    return Picture::kContentError;
  }
  *fields.md5 = std::move(content[0]);
  *fields.fmt = std::move(content[1]);
  return Picture::kRead;
}

}  // namespace

Nested ReadNestedStrings(const std::string& text, const char* const* keys,
                         std::string* values, size_t count) {
  for (size_t i = 0; i < count; ++i) values[i].clear();
  NestedStrings reader(keys, values, count);
  bool parsed = false;
  try {
    parsed = JsonValue::Json::sax_parse(text, &reader);
  } catch (const std::exception&) {
    parsed = false;
  }
  if (!parsed) {
    for (size_t i = 0; i < count; ++i) values[i].clear();
    return Nested::kParseError;
  }
  if (!reader.root_is_object()) return Nested::kNotObject;
  return Nested::kObject;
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
  // The parts have a few fields each: their keys and values stay on the
  // stack unless a part has more.
  constexpr size_t kInlineFields = 4;
  const size_t count = part.fields.size();
  const char* inline_keys[kInlineFields] = {};
  std::string inline_values[kInlineFields];
  std::vector<const char*> more_keys;
  std::vector<std::string> more_values;
  const char** keys = inline_keys;
  std::string* values = inline_values;
  if (count > kInlineFields) {
    more_keys.resize(count);
    more_values.resize(count);
    keys = more_keys.data();
    values = more_values.data();
  }
  for (size_t i = 0; i < count; ++i) keys[i] = part.fields[i].key;
  Nested outcome = Nested::kNotObject;
  if (!json.IsObject()) {
    warning = "base json is not object";
  } else if (!record) {
    return "null pointer";
  } else {
    std::string text =
        util::crypto::Decode64(json[part.answer_key].AsString());
    outcome = ReadNestedStrings(text, keys, values, count);
    if (outcome == Nested::kParseError) {
      warning = part.parse_warning;
    } else if (outcome == Nested::kNotObject) {
      warning = part.object_warning;
    }
    if (decoded) *decoded = std::move(text);
  }
  if (!record) return warning;
  for (size_t i = 0; i < part.fields.size(); ++i) {
    std::string& field = record->*part.fields[i].member;
    if (outcome == Nested::kObject) {
      field = std::move(values[i]);
    } else {
      field.clear();
    }
  }
  return warning;
}

}  // namespace advertisements
