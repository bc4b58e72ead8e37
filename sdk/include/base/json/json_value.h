// The host's JSON value. Reads never throw: a missing key, an index out of
// range or a value of another kind gives null, "" or 0.
#ifndef BASE_JSON_JSON_VALUE_H_
#define BASE_JSON_JSON_VALUE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace base {
namespace json {

class JsonValue {
 public:
  using Json = nlohmann::ordered_json;

  JsonValue();
  JsonValue(std::nullptr_t);            // NOLINT(google-explicit-constructor)
  JsonValue(bool value);                // NOLINT
  JsonValue(int value);                 // NOLINT
  JsonValue(int64_t value);             // NOLINT
  JsonValue(uint64_t value);            // NOLINT
  JsonValue(double value);              // NOLINT
  JsonValue(const char* value);         // NOLINT
  JsonValue(const std::string& value);  // NOLINT
  explicit JsonValue(Json value);

  static JsonValue Object();
  static JsonValue Array();

  // Replaces this value with the parsed text; 0 on success. On failure the
  // value is null. Nesting deeper than kMaxDepth is refused.
  int ParseFromJson(const char* text, size_t length);
  int ParseFromJson(const std::string& text) {
    return ParseFromJson(text.data(), text.size());
  }
  static constexpr int kMaxDepth = 256;

  bool IsNull() const;
  bool IsBool() const;
  bool IsInteger() const;
  bool IsDouble() const;
  bool IsNumber() const;
  bool IsString() const;
  bool IsArray() const;
  bool IsObject() const;

  // A child shares this value's storage; it stays valid on its own.
  JsonValue operator[](const std::string& key) const;
  JsonValue operator[](const char* key) const {
    return (*this)[std::string(key ? key : "")];
  }
  JsonValue operator[](size_t index) const;
  JsonValue operator[](int index) const {
    return index < 0 ? JsonValue() : (*this)[static_cast<size_t>(index)];
  }
  bool HasMember(const std::string& key) const;
  std::vector<std::string> GetMemberNames() const;
  size_t Size() const;

  std::string AsString() const;
  const char* GetCStr() const;
  int64_t AsInteger() const;
  int32_t AsInt32() const;
  uint64_t AsUint64() const;
  double AsDouble() const;
  bool AsBool() const;

  // Building. Set turns a null value into an object, Append into an array;
  // either is ignored on a value of another kind.
  void Set(const std::string& key, const JsonValue& value);
  void SetJsonObject(const std::string& key, const JsonValue& value) {
    Set(key, value);
  }
  void Append(const JsonValue& value);

  // Indented text; invalid UTF-8 in strings is replaced, never thrown on.
  std::string ToStyledString() const;
  // Compact text, same replacement rule.
  std::string ToString() const;

  const Json& raw() const { return *node_; }

 private:
  JsonValue(std::shared_ptr<Json> root, Json* node);
  // Gives this value storage of its own before a write.
  void Detach();

  std::shared_ptr<Json> root_;
  Json* node_;
};

}  // namespace json
}  // namespace base

#endif  // BASE_JSON_JSON_VALUE_H_
