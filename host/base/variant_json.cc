// Conversions between Variant and JSON.

#include <limits>
#include <vector>

#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "host/base/json_depth.h"
#include "host/base/variant_json.h"

namespace base {
namespace variant {
namespace {

using Json = json::JsonValue::Json;

// JSON integers take the smallest of int32, int64 and uint64 that holds them.
Variant FromSigned(int64_t v) {
  // So -5 becomes an int32 Variant and -3000000000 an int64 one.
  if (v >= std::numeric_limits<int32_t>::min() &&
      v <= std::numeric_limits<int32_t>::max())
    return Variant(static_cast<int>(v));
  return Variant(static_cast<long long>(v));
}

Variant FromUnsigned(uint64_t v) {
  // Unsigned JSON numbers go to a signed type while they fit, so a 7 the parser reports as
  // unsigned still equals a signed 7 under Variant's exact-type equality.
  if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    return Variant(static_cast<int>(v));
  if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return Variant(static_cast<long long>(v));
  return Variant(static_cast<unsigned long long>(v));
}

Variant FromJsonNode(const Json& j) {
  switch (j.type()) {
    case Json::value_t::boolean:
      return Variant(j.get<bool>());
    case Json::value_t::number_integer:
      return FromSigned(j.get<int64_t>());
    case Json::value_t::number_unsigned:
      return FromUnsigned(j.get<uint64_t>());
    case Json::value_t::number_float:
      return Variant(j.get<double>());
    case Json::value_t::string:
      return Variant(j.get_ref<const std::string&>());
    case Json::value_t::array: {
      Variant::Array a;
      a.reserve(j.size());
      for (const Json& e : j) a.push_back(FromJsonNode(e));
      return Variant(std::move(a));
    }
    case Json::value_t::object: {
      Variant::Map m;
      for (auto it = j.begin(); it != j.end(); ++it)
        m[it.key()] = FromJsonNode(it.value());
      return Variant(std::move(m));
    }
    default:
      // Null and binary nodes, and any other kind, become a null Variant.
      return Variant();
  }
}

Json ToJsonNode(const Variant& v) {
  switch (v.GetType()) {
    case Variant::kTypeBoolean:
      return Json(v.AsBoolean());
    case Variant::kTypeString:
      return Json(v.AsString());
    case Variant::kTypeInt32:
    case Variant::kTypeInt64:
      // int32 and int64 both write as a signed JSON integer; on the way back, FromSigned picks the
      // narrower type again.
      return Json(v.AsInteger());
    case Variant::kTypeUInt64:
      return Json(v.AsUint64());
    case Variant::kTypeDouble:
      return Json(v.AsDouble());
    case Variant::kTypeArray: {
      Json a = Json::array();
      for (const Variant& e : v.AsArray()) a.push_back(ToJsonNode(e));
      return a;
    }
    case Variant::kTypeMap: {
      Json o = Json::object();
      // The map's keys are unique and already in order: appended straight
      // to the object's storage, without its per-key search.
      auto& members = o.get_ref<Json::object_t&>();
      members.reserve(v.AsMap().size());
      for (const auto& [key, value] : v.AsMap())
        members.emplace_back(key, ToJsonNode(value));
      return o;
    }
    default:  // null, pointer, weak handle
      // Pointers and weak handles have no JSON form and are written as null, so they do not
      // survive a round trip.
      return Json();
  }
}

// Builds a Variant straight from the parser's events, with no JSON tree in
// between.
class VariantSax : public nlohmann::json_sax<Json> {
 public:
  // root_ must outlive the parse, because the sax keeps raw pointers into it and into the
  // containers it builds.
  explicit VariantSax(Variant* root) : root_(root) {}

  bool null() override { return Put(Variant()); }
  bool boolean(bool v) override { return Put(Variant(v)); }
  bool number_integer(number_integer_t v) override { return Put(FromSigned(v)); }
  bool number_unsigned(number_unsigned_t v) override {
    return Put(FromUnsigned(v));
  }
  bool number_float(number_float_t v, const string_t&) override {
    return Put(Variant(v));
  }
  // Moves out of the parser's string buffer, avoiding a copy for each string value.
  bool string(string_t& v) override { return Put(Variant(std::move(v))); }
  bool binary(binary_t&) override { return Put(Variant()); }
  bool start_object(std::size_t) override {
    Variant* slot = Slot();
    *slot = Variant::EmptyMap();
    stack_.push_back(slot);
    return true;
  }
  bool key(string_t& k) override {
    // Held until the value after it arrives; Slot reads it only when the top container is a map.
    key_ = std::move(k);
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    Variant* slot = Slot();
    *slot = Variant::EmptyArray();
    stack_.push_back(slot);
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // Where the next value goes: the root, a new array element, or the map
  // entry under the last key.
  Variant* Slot() {
    // Before any container opens, the value goes to the root, so a bare scalar document such as 42
    // fills root_ directly.
    if (stack_.empty()) return root_;
    Variant* top = stack_.back();
    if (top->IsArray()) {
      top->Append(Variant());
      // The element is appended as null and then overwritten in place; At returns const, hence the
      // cast. The address stays valid because nothing more is appended to this array until the
      // element is filled or, for a container, closed.
      return const_cast<Variant*>(top->At(top->Size() - 1));
    }
    // For a map, the entry under the latest key is created or reused, so a duplicate key
    // overwrites the earlier value.
    return &(*top)[key_];
  }
  bool Put(Variant v) {
    *Slot() = std::move(v);
    return true;
  }

  Variant* root_;
  std::vector<Variant*> stack_;
  std::string key_;
};

}  // namespace

Variant Variant::FromJson(const json::JsonValue& json) {
  return FromJsonNode(json.raw());
}

Variant Variant::FromJson(const std::string& text) {
  // The text is rejected up front, giving null, unless its nesting stays within kMaxDepth.
  if (!json::internal::NestingWithin(text.data(), text.size(),
                                     json::JsonValue::kMaxDepth))
    return Variant();
  Variant result;
  VariantSax sax(&result);
  try {
    // Strict mode rejects content after the value, and comments are errors. A false return and a
    // thrown exception both give a null Variant, discarding any partial result.
    if (!Json::sax_parse(text, &sax, nlohmann::detail::input_format_t::json,
                         /*strict=*/true, /*ignore_comments=*/false))
      return Variant();
  } catch (const std::exception&) {
    return Variant();
  }
  return result;
}

json::JsonValue Variant::ToJson() const { return json::JsonValue(ToJsonNode(*this)); }

json::JsonValue::Json ToJsonTree(const Variant& value) { return ToJsonNode(value); }

std::string Variant::ToString() const { return ToJson().ToString(); }

}  // namespace variant
}  // namespace base
