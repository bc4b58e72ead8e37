/*
 * Reads material answers without building JSON trees: a SAX reader driven by the library's
 * sax_parse keeps only the top-level values asked for, and a shared base tracks depth and caps
 * nesting. NestedStrings serves ReadNestedStrings, which the picture and Base64-part readers call
 * after decoding. AnswerFields maps the answer's own keys into the record and its parts through a
 * static table of member pointers. Each value event consumes the key just before it, so a key's
 * target never outlives one value. Each step returns an outcome, and where asked a warning for the
 * caller to log; nothing is logged here.
 */
#include "advertisements/inmeeting_model/material_answer_reader.h"

#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "util/crypto.h"

namespace advertisements {
namespace {

using base::json::JsonValue;

// What both readers of the parser's events share: only the keys of the
// top-level object count, and nesting past the limit ends the parse as not
// JSON. `Derived::Other()` drops a key's value of a kind it does not take.
template <class Derived>
class TopLevelKeys {
 public:
  // Scalars never call start_object, so a root such as "abc" or 5 leaves this false too.
  bool root_is_object() const { return root_is_object_; }

  bool start_object(std::size_t) {
    // Only the outermost opener decides the root's kind, so nested objects under an array root do
    // not set it: [{"url":"x"}] reads as not an object.
    if (depth_ == 0) root_is_object_ = true;
    return Open();
  }
  bool start_array(std::size_t) { return Open(); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  // Returning false stops sax_parse, which then returns false instead of throwing; the callers map
  // that to a parse error or not JSON.
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception&) {
    return false;
  }

 protected:
  // Depth 1 is directly inside the root container, whether object or array.
  bool AtTopLevel() const { return depth_ == 1; }
  // Keys count only directly inside a root object: in {"a":{"url":"x"}} only "a" is looked up.
  bool AtTopLevelKey() const { return depth_ == 1 && root_is_object_; }

 private:
  bool Open() {
    // An object or array opened as a key's value is a value of the wrong kind, so Other() drops
    // the pending target before descending.
    static_cast<Derived*>(this)->Other();
    // Opening one level past kMaxDepth returns false and ends the parse, which callers report as a
    // parse error or not JSON.
    return ++depth_ <= JsonValue::kMaxDepth;
  }
  bool Close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool root_is_object_ = false;
};

// Receives the parser's events and keeps the top-level strings asked for.
class NestedStrings : public TopLevelKeys<NestedStrings> {
 public:
  using Json = JsonValue::Json;

  // The arrays are parallel: keys[i] names the string that lands in values[i]. Neither is owned,
  // and the caller clears `values` beforehand.
  NestedStrings(const char* const* keys, std::string* values, size_t count)
      : keys_(keys), values_(values), count_(count) {}

  bool null() { return Other(); }
  bool boolean(bool) { return Other(); }
  bool number_integer(Json::number_integer_t) { return Other(); }
  bool number_unsigned(Json::number_unsigned_t) { return Other(); }
  bool number_float(Json::number_float_t, const Json::string_t&) {
    return Other();
  }
  bool binary(Json::binary_t&) { return Other(); }
  bool string(Json::string_t& text) {
    // Writes happen only at depth 1 and only when the key just before matched; strings inside
    // arrays or nested objects find target_ null.
    if (AtTopLevel() && target_) *target_ = text;
    // Resetting after every value keeps a target from catching a later string, so each key feeds
    // at most one value.
    target_ = nullptr;
    return true;
  }
  bool key(Json::string_t& name) {
    // Cleared first, so that a nested key, or a top-level key not asked for, leaves no stale
    // target from an earlier key.
    target_ = nullptr;
    if (!AtTopLevelKey()) return true;
    for (size_t i = 0; i < count_; ++i) {
      // If `keys` repeats a name, the first entry wins; a key repeated in the text writes again,
      // so its last occurrence counts.
      if (name == keys_[i]) {
        target_ = &values_[i];
        break;
      }
    }
    return true;
  }

 private:
  friend class TopLevelKeys<NestedStrings>;
  // A value of another kind under a key asked for reads as "".
  bool Other() {
    if (target_) target_->clear();
    target_ = nullptr;
    return true;
  }

  const char* const* keys_;
  std::string* values_;
  size_t count_;
  std::string* target_ = nullptr;
};

// How a top-level key of the answer lands in the record.
enum class Kind { kString, kInteger, kPositive, kPart };

// Exactly one of the four member pointers is set, the one matching `kind`; the makers below keep
// this, and every write picks its pointer by `kind`.
struct AnswerKey {
  const char* name;
  // Kept beside `name` so key() compares length and bytes; a text key holding a zero byte
  // therefore cannot match a shorter name.
  size_t length;
  Kind kind;
  std::string AdvertisementDataInfo::*text;
  int64_t AdvertisementDataInfo::*integer;
  uint64_t AdvertisementDataInfo::*positive;
  std::string AnswerParts::*part;
};

using Record = AdvertisementDataInfo;

constexpr AnswerKey Text(const char* name, size_t length,
                         std::string Record::*field) {
  return {name, length, Kind::kString, field, nullptr, nullptr, nullptr};
}
constexpr AnswerKey Integer(const char* name, size_t length,
                            int64_t Record::*field) {
  return {name, length, Kind::kInteger, nullptr, field, nullptr, nullptr};
}
constexpr AnswerKey Positive(const char* name, size_t length,
                             uint64_t Record::*field) {
  return {name, length, Kind::kPositive, nullptr, nullptr, field, nullptr};
}
constexpr AnswerKey Part(const char* name, size_t length,
                         std::string AnswerParts::*field) {
  return {name, length, Kind::kPart, nullptr, nullptr, nullptr, field};
}

// sizeof a string literal counts its terminator, so "tc_type" gives 8 - 1 = 7.
#define ADV_KEY(maker, name, field) maker(name, sizeof(name) - 1, field)
// Searched linearly by key(), stopping at the first entry whose name matches.
constexpr AnswerKey kAnswerKeys[] = {
    ADV_KEY(Text, "redirect_type", &Record::redirect_type),
    ADV_KEY(Text, "redirect_href", &Record::redirect_href),
    ADV_KEY(Text, "is_need_auth", &Record::is_need_auth),
    ADV_KEY(Text, "show_time", &Record::show_time),
    ADV_KEY(Text, "easter_egg_bg_color", &Record::easter_egg_bg_color),
    ADV_KEY(Text, "easter_egg_key", &Record::easter_egg_key),
    ADV_KEY(Text, "easter_egg_link", &Record::easter_egg_link),
    ADV_KEY(Text, "easter_egg_link_color", &Record::easter_egg_link_color),
    ADV_KEY(Text, "easter_egg_material", &Record::easter_egg_material),
    ADV_KEY(Text, "easter_egg_pendant", &Record::easter_egg_pendant),
    ADV_KEY(Text, "easter_egg_toast", &Record::easter_egg_toast),
    ADV_KEY(Text, "easter_egg_toast_color", &Record::easter_egg_toast_color),
    ADV_KEY(Text, "group_id", &Record::group_id),
    ADV_KEY(Text, "task_id", &Record::task_id),
    ADV_KEY(Text, "material_id", &Record::material_id),
    ADV_KEY(Text, "ad_type", &Record::ad_type),
    ADV_KEY(Text, "ad_interaction_type", &Record::ad_interaction_type),
    ADV_KEY(Text, "inner_redirect_href", &Record::inner_redirect_href),
    ADV_KEY(Text, "mini_program_original_id",
            &Record::mini_program_original_id),
    ADV_KEY(Text, "mini_program_original_url",
            &Record::mini_program_original_url),
    ADV_KEY(Integer, "delay_time", &Record::delay_time),
    ADV_KEY(Integer, "easter_egg_show_time", &Record::easter_egg_show_time),
    ADV_KEY(Integer, "pendant_show_time", &Record::pendant_show_time),
    ADV_KEY(Integer, "tc_type", &Record::tc_type),
    ADV_KEY(Positive, "start_time", &Record::start_time),
    ADV_KEY(Positive, "end_time", &Record::end_time),
    ADV_KEY(Part, "app_box_open_app_data", &AnswerParts::app_box),
    ADV_KEY(Part, "third_app_data", &AnswerParts::third_app),
    ADV_KEY(Part, "ad_logo_data", &AnswerParts::logo),
};
#undef ADV_KEY

// Receives the parser's events for the whole answer and keeps the values of
// its own keys the way JsonValue's reads would give them from a tree.
class AnswerFields : public TopLevelKeys<AnswerFields> {
 public:
  using Json = JsonValue::Json;

  // Neither pointer is owned; both are written in place and never reset here, so they must start
  // blank and stay valid through the parse.
  AnswerFields(AdvertisementDataInfo* record, AnswerParts* parts)
      : record_(record), parts_(parts) {}

  bool null() { return Other(); }
  bool boolean(bool) { return Other(); }
  bool number_integer(Json::number_integer_t value) {
    if (const AnswerKey* key = Take()) {
      if (key->kind == Kind::kInteger) {
        record_->*key->integer = value;
      } else if (key->kind == Kind::kPositive) {
        // A negative integer under an unsigned field reads as 0; -5 gives 0.
        record_->*key->positive = value < 0 ? 0 : static_cast<uint64_t>(value);
      } else {
        Clear(*key);
      }
    }
    return true;
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    if (const AnswerKey* key = Take()) {
      // Values above INT64_MAX saturate for signed fields: 18446744073709551615 stores
      // 9223372036854775807.
      constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
      if (key->kind == Kind::kInteger) {
        record_->*key->integer =
            value > kMax ? static_cast<int64_t>(kMax)
                         : static_cast<int64_t>(value);
      } else if (key->kind == Kind::kPositive) {
        record_->*key->positive = value;
      } else {
        Clear(*key);
      }
    }
    return true;
  }
  bool number_float(Json::number_float_t value, const Json::string_t&) {
    if (const AnswerKey* key = Take()) {
      // Floats convert only for signed fields; under any other key they are cleared, to what a
      // blank record holds.
      if (key->kind == Kind::kInteger) {
        record_->*key->integer = FloatToInteger(value);
      } else {
        Clear(*key);
      }
    }
    return true;
  }
  bool binary(Json::binary_t&) { return Other(); }
  bool string(Json::string_t& text) {
    if (const AnswerKey* key = Take()) {
      if (key->kind == Kind::kString) {
        record_->*key->text = text;
      } else if (key->kind == Kind::kPart) {
        parts_->*key->part = text;
      } else {
        // A string under a numeric key resets that field to 0.
        Clear(*key);
      }
    }
    return true;
  }
  bool key(Json::string_t& name) {
    target_ = nullptr;
    // Keys below the top level, or any key when the root is an array, select nothing.
    if (!AtTopLevelKey()) return true;
    for (const AnswerKey& key : kAnswerKeys) {
      if (key.length == name.size() &&
          std::memcmp(key.name, name.data(), key.length) == 0) {
        target_ = &key;
        break;
      }
    }
    return true;
  }

 private:
  // JsonValue::AsInteger of a floating-point value.
  static int64_t FloatToInteger(double value) {
    // NaN is the only value unequal to itself; it reads as 0.
    if (!(value == value)) return 0;
    // Both bounds are 2^63; values at or beyond them saturate, since casting an out-of-range
    // double to int64_t is undefined. 1e19 gives INT64_MAX.
    if (value <= -9.2233720368547758e18) {
      return std::numeric_limits<int64_t>::min();
    }
    if (value >= 9.2233720368547758e18) {
      return std::numeric_limits<int64_t>::max();
    }
    // Truncates toward zero: 3.9 gives 3, and -3.9 gives -3.
    return static_cast<int64_t>(value);
  }

  // Hands out the pending key once and clears it, so every value event, matched or not, ends that
  // key's claim.
  const AnswerKey* Take() {
    const AnswerKey* key = target_;
    target_ = nullptr;
    return key;
  }
  // A value of another kind under a key: "" or 0, as a tree read gives.
  void Clear(const AnswerKey& key) {
    switch (key.kind) {
      case Kind::kString:
        (record_->*key.text).clear();
        break;
      case Kind::kInteger:
        record_->*key.integer = 0;
        break;
      case Kind::kPositive:
        record_->*key.positive = 0;
        break;
      case Kind::kPart:
        (parts_->*key.part).clear();
        break;
    }
  }
  friend class TopLevelKeys<AnswerFields>;
  // Reached for null, booleans and binary, and through TopLevelKeys::Open for every object or
  // array opened.
  bool Other() {
    if (const AnswerKey* key = Take()) Clear(*key);
    return true;
  }

  AdvertisementDataInfo* record_;
  AnswerParts* parts_;
  const AnswerKey* target_ = nullptr;
};

// kContentError means the URL was already written and only md5 and format could not be read.
enum class Picture { kRead, kParseError, kNotObject, kContentError };

Picture ReadPicture(const PictureFields& fields) {
  static constexpr const char* kDescriptionKeys[] = {"url", "content"};
  // Filled in the order of kDescriptionKeys: the URL, then the Base64 content.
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
  // Only a parse error of the decoded content fails here; a missing md5 or format is left empty by
  // ReadNestedStrings.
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
  // Cleared up front, so keys absent from the text read as empty strings.
  for (size_t i = 0; i < count; ++i) values[i].clear();
  NestedStrings reader(keys, values, count);
  bool parsed = false;
  try {
    // sax_parse drives `reader` through the text in one pass; a handler returning false makes it
    // return false.
    parsed = JsonValue::Json::sax_parse(text, &reader);
  } catch (const std::exception&) {
    // An exception thrown while parsing is treated the same as a rejected text.
    parsed = false;
  }
  if (!parsed) {
    // Cleared again, because strings met before the point of failure were already written.
    for (size_t i = 0; i < count; ++i) values[i].clear();
    return Nested::kParseError;
  }
  // When the root is not an object no key was ever looked up, so every value is still empty.
  if (!reader.root_is_object()) return Nested::kNotObject;
  return Nested::kObject;
}

AnswerText ReadAnswerFields(const std::string& text,
                            AdvertisementDataInfo* record,
                            AnswerParts* parts) {
  // Unlike ReadNestedStrings, the record and parts are not reset here, on success or on failure.
  AnswerFields reader(record, parts);
  bool parsed = false;
  try {
    parsed = JsonValue::Json::sax_parse(text, &reader);
  } catch (const std::exception&) {
    parsed = false;
  }
  if (!parsed) return AnswerText::kNotJson;
  if (!reader.root_is_object()) return AnswerText::kNotObject;
  return AnswerText::kObject;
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
  // The URL is written before the content is read, so on kContentError it stays. On the other
  // failures fields.url keeps what it held before.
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
  // Every failure ends in the same fallback: no md5, with the format "png".
  fields.md5->clear();
  *fields.fmt = "png";
  return warning;
}

const char* ReadNestedObject(const JsonValue& json, const NestedObject& part,
                             AdvertisementDataInfo* record,
                             std::optional<std::string>* decoded) {
  if (json.IsObject()) {
    // An object answer hands its part's Base64 text to ReadNestedObjectValue, which decodes it and
    // writes the fields.
    return ReadNestedObjectValue(json[part.answer_key].AsString(), part,
                                 record, decoded);
  }
  // A non-object answer empties the part's fields and leaves `decoded` untouched.
  if (record) {
    for (const NestedObject::Field& field : part.fields) {
      (record->*field.member).clear();
    }
  }
  return "base json is not object";
}

const char* ReadNestedObjectValue(const std::string& encoded,
                                  const NestedObject& part,
                                  AdvertisementDataInfo* record,
                                  std::optional<std::string>* decoded) {
  // Without a record nothing is read and `decoded` stays untouched.
  if (!record) return "null pointer";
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
  // A part with 6 fields uses the two vectors, each sized 6; with 4 or fewer fields, the arrays on
  // the stack serve.
  if (count > kInlineFields) {
    more_keys.resize(count);
    more_values.resize(count);
    keys = more_keys.data();
    values = more_values.data();
  }
  for (size_t i = 0; i < count; ++i) keys[i] = part.fields[i].key;
  const char* warning = nullptr;
  std::string text = util::crypto::Decode64(encoded);
  const Nested outcome = ReadNestedStrings(text, keys, values, count);
  if (outcome == Nested::kParseError) {
    warning = part.parse_warning;
  } else if (outcome == Nested::kNotObject) {
    warning = part.object_warning;
  }
  // `decoded` receives the decoded text whatever the outcome; `text` is not used after this move.
  if (decoded) *decoded = std::move(text);
  for (size_t i = 0; i < count; ++i) {
    std::string& field = record->*part.fields[i].member;
    // Only a readable object fills the fields; on either failure each field is emptied rather than
    // left as it was.
    if (outcome == Nested::kObject) {
      field = std::move(values[i]);
    } else {
      field.clear();
    }
  }
  return warning;
}

const char* ReadNestedObject(const PartSource& source, const NestedObject& part,
                             AdvertisementDataInfo* record,
                             std::optional<std::string>* decoded) {
  // The tree wins when both are set; when `json` is null, `encoded` must point at the part's
  // value.
  if (source.json) return ReadNestedObject(*source.json, part, record, decoded);
  return ReadNestedObjectValue(*source.encoded, part, record, decoded);
}

}  // namespace advertisements
