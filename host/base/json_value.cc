#include "base/json/json_value.h"

#include <limits>

#include "host/base/json_depth.h"

namespace base {
namespace json {
namespace {

using Json = JsonValue::Json;

std::string LibraryDump(const Json& j, int indent) {
  return j.dump(indent, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string Dump(const Json& j, int indent) { return LibraryDump(j, indent); }

}  // namespace

JsonValue::JsonValue() : JsonValue(Json()) {}
JsonValue::JsonValue(std::nullptr_t) : JsonValue(Json()) {}
JsonValue::JsonValue(bool value) : JsonValue(Json(value)) {}
JsonValue::JsonValue(int value) : JsonValue(Json(static_cast<int64_t>(value))) {}
JsonValue::JsonValue(int64_t value) : JsonValue(Json(value)) {}
JsonValue::JsonValue(uint64_t value) : JsonValue(Json(value)) {}
JsonValue::JsonValue(double value) : JsonValue(Json(value)) {}
JsonValue::JsonValue(const char* value)
    : JsonValue(Json(std::string(value ? value : ""))) {}
JsonValue::JsonValue(const std::string& value) : JsonValue(Json(value)) {}
JsonValue::JsonValue(Json value)
    : root_(std::make_shared<Json>(std::move(value))), node_(root_.get()) {}
JsonValue::JsonValue(std::shared_ptr<Json> root, Json* node)
    : root_(std::move(root)), node_(node) {}

JsonValue JsonValue::Object() { return JsonValue(Json::object()); }
JsonValue JsonValue::Array() { return JsonValue(Json::array()); }

int JsonValue::ParseFromJson(const char* text, size_t length) {
  root_ = std::make_shared<Json>();
  node_ = root_.get();
  if (!text || !internal::NestingWithin(text, length, kMaxDepth)) return 1;
  Json parsed = Json::parse(text, text + length, nullptr,
                            /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return 1;
  *root_ = std::move(parsed);
  return 0;
}

bool JsonValue::IsNull() const { return node_->is_null(); }
bool JsonValue::IsBool() const { return node_->is_boolean(); }
bool JsonValue::IsInteger() const { return node_->is_number_integer(); }
bool JsonValue::IsDouble() const { return node_->is_number_float(); }
bool JsonValue::IsNumber() const { return node_->is_number(); }
bool JsonValue::IsString() const { return node_->is_string(); }
bool JsonValue::IsArray() const { return node_->is_array(); }
bool JsonValue::IsObject() const { return node_->is_object(); }

JsonValue JsonValue::operator[](const std::string& key) const {
  if (node_->is_object()) {
    auto it = node_->find(key);
    if (it != node_->end()) return JsonValue(root_, &*it);
  }
  return JsonValue();
}

JsonValue JsonValue::operator[](size_t index) const {
  if (node_->is_array() && index < node_->size())
    return JsonValue(root_, &(*node_)[index]);
  return JsonValue();
}

bool JsonValue::HasMember(const std::string& key) const {
  return node_->is_object() && node_->find(key) != node_->end();
}

std::vector<std::string> JsonValue::GetMemberNames() const {
  std::vector<std::string> names;
  if (node_->is_object()) {
    for (auto it = node_->begin(); it != node_->end(); ++it)
      names.push_back(it.key());
  }
  return names;
}

size_t JsonValue::Size() const {
  return node_->is_array() || node_->is_object() ? node_->size() : 0;
}

std::string JsonValue::AsString() const {
  const std::string* s = node_->get_ptr<const std::string*>();
  return s ? *s : std::string();
}

const char* JsonValue::GetCStr() const {
  const std::string* s = node_->get_ptr<const std::string*>();
  return s ? s->c_str() : "";
}

int64_t JsonValue::AsInteger() const {
  // Unsigned first: the signed pointer read also accepts unsigned storage.
  if (const uint64_t* u = node_->get_ptr<const uint64_t*>()) {
    return *u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(*u);
  }
  if (const int64_t* i = node_->get_ptr<const int64_t*>()) return *i;
  if (const double* d = node_->get_ptr<const double*>()) {
    if (!(*d == *d)) return 0;
    if (*d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    if (*d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(*d);
  }
  return 0;
}

int32_t JsonValue::AsInt32() const {
  const int64_t v = AsInteger();
  if (v < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

uint64_t JsonValue::AsUint64() const {
  if (const uint64_t* u = node_->get_ptr<const uint64_t*>()) return *u;
  const int64_t v = AsInteger();
  return v < 0 ? 0 : static_cast<uint64_t>(v);
}

double JsonValue::AsDouble() const {
  return node_->is_number() ? node_->get<double>() : 0.0;
}

bool JsonValue::AsBool() const {
  const bool* b = node_->get_ptr<const bool*>();
  return b ? *b : false;
}

void JsonValue::Detach() {
  if (root_.use_count() == 1 && node_ == root_.get()) return;
  root_ = std::make_shared<Json>(*node_);
  node_ = root_.get();
}

void JsonValue::Set(const std::string& key, const JsonValue& value) {
  if (!node_->is_null() && !node_->is_object()) return;
  Json copy = *value.node_;  // value may share our storage
  Detach();
  (*node_)[key] = std::move(copy);
}

void JsonValue::Append(const JsonValue& value) {
  if (!node_->is_null() && !node_->is_array()) return;
  Json copy = *value.node_;
  Detach();
  node_->push_back(std::move(copy));
}

std::string JsonValue::ToStyledString() const { return Dump(*node_, 3) + "\n"; }
std::string JsonValue::ToString() const { return Dump(*node_, -1); }

}  // namespace json
}  // namespace base
