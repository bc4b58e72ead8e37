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

// The library's text for a string, without its per-character UTF-8
// checker for plain ASCII; text with other bytes is left to the library.
void AppendString(const std::string& text, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  const size_t start = out->size();
  out->push_back('"');
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      out->resize(start);
      *out += LibraryDump(Json(text), -1);
      return;
    }
    switch (c) {
      case '"': out->append("\\\""); break;
      case '\\': out->append("\\\\"); break;
      case '\b': out->append("\\b"); break;
      case '\f': out->append("\\f"); break;
      case '\n': out->append("\\n"); break;
      case '\r': out->append("\\r"); break;
      case '\t': out->append("\\t"); break;
      default:
        if (u < 0x20) {
          out->append("\\u00");
          out->push_back(kHex[u >> 4]);
          out->push_back(kHex[u & 0x0f]);
        } else {
          out->push_back(c);
        }
    }
  }
  out->push_back('"');
}

// Writes what LibraryDump writes, laid out the same way. False on a kind
// the library lays out by rules of its own (binary), which the caller then
// leaves to the library whole.
bool Append(const Json& j, int indent, size_t current, std::string* out) {
  switch (j.type()) {
    case Json::value_t::object: {
      if (j.empty()) {
        out->append("{}");
        return true;
      }
      const bool pretty = indent >= 0;
      const size_t inner = pretty ? current + static_cast<size_t>(indent) : 0;
      out->append(pretty ? "{\n" : "{");
      bool first = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out->append(pretty ? ",\n" : ",");
        first = false;
        out->append(inner, ' ');
        AppendString(it.key(), out);
        out->append(pretty ? ": " : ":");
        if (!Append(it.value(), indent, inner, out)) return false;
      }
      if (pretty) {
        out->push_back('\n');
        out->append(current, ' ');
      }
      out->push_back('}');
      return true;
    }
    case Json::value_t::array: {
      if (j.empty()) {
        out->append("[]");
        return true;
      }
      const bool pretty = indent >= 0;
      const size_t inner = pretty ? current + static_cast<size_t>(indent) : 0;
      out->append(pretty ? "[\n" : "[");
      bool first = true;
      for (const Json& element : j) {
        if (!first) out->append(pretty ? ",\n" : ",");
        first = false;
        out->append(inner, ' ');
        if (!Append(element, indent, inner, out)) return false;
      }
      if (pretty) {
        out->push_back('\n');
        out->append(current, ' ');
      }
      out->push_back(']');
      return true;
    }
    case Json::value_t::string:
      AppendString(*j.get_ptr<const std::string*>(), out);
      return true;
    case Json::value_t::boolean:
      out->append(*j.get_ptr<const bool*>() ? "true" : "false");
      return true;
    case Json::value_t::number_integer:
      out->append(std::to_string(*j.get_ptr<const int64_t*>()));
      return true;
    case Json::value_t::number_unsigned:
      out->append(std::to_string(*j.get_ptr<const uint64_t*>()));
      return true;
    case Json::value_t::null:
      out->append("null");
      return true;
    case Json::value_t::number_float:
    case Json::value_t::discarded:
      // Not laid out: the library's own text for the scalar.
      out->append(LibraryDump(j, -1));
      return true;
    case Json::value_t::binary:
    default:
      return false;
  }
}

std::string Dump(const Json& j, int indent) {
  std::string out;
  if (!Append(j, indent, 0, &out)) return LibraryDump(j, indent);
  return out;
}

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
