/*
 * JsonValue views one node of an nlohmann tree that is held by a shared pointer. Values taken
 * through operator[] share that tree, and Detach copies a node out before any write through such a
 * view. ParseFromJson first refuses nesting deeper than kMaxDepth. It then runs a strict SAX parse
 * into TreeBuilder, which collects each object's members, merges repeated keys and moves the
 * members in when the object closes. Readers return a default such as 0, empty or false on a type
 * mismatch. Dumps replace invalid UTF-8 instead of throwing.
 */
#include "base/json/json_value.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "host/base/json_depth.h"

namespace base {
namespace json {
namespace {

using Json = JsonValue::Json;

std::string LibraryDump(const Json& j, int indent) {
  // The false turns ASCII escaping off. Replace substitutes invalid UTF-8 instead of throwing. An
  // indent of -1 gives compact output.
  return j.dump(indent, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string Dump(const Json& j, int indent) { return LibraryDump(j, indent); }

// An open object's members, before they enter it.
using Members = std::vector<std::pair<std::string, Json>>;
// Up to this many members an object's repeated key is found by comparing
// keys as it comes; past them keys are taken as they come and repeats are
// found once, when the object closes.
constexpr size_t kScanned = 16;

// A repeated key keeps its first place and takes its last value. The
// members are ordered by key, a stable sort: n log n compares whatever the
// keys are, where a hash of keys chosen by the sender can be made to
// collide.
void MergeRepeatedKeys(Members* members) {
  // Indices sorted by key. Being stable, equal keys keep their input order, so within a group the
  // first index is the first place and the last index holds the last value.
  std::vector<size_t> order(members->size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return (*members)[a].first < (*members)[b].first;
  });
  std::vector<bool> dropped(members->size(), false);
  // Worked example: keys a, b, a with values 1, 2, 3 give the order 0, 2, 1. The a group spans two
  // entries, index 2 is dropped and member 0 takes 3, which leaves a:3 and b:2.
  for (size_t begin = 0, end = 0; begin < order.size(); begin = end) {
    const std::string& key = (*members)[order[begin]].first;
    end = begin + 1;
    while (end < order.size() && (*members)[order[end]].first == key) dropped[order[end++]] = true;
    if (end - begin > 1)
      (*members)[order[begin]].second = std::move((*members)[order[end - 1]].second);
  }
  // Compacts in place and keeps the survivors in their original order.
  size_t kept = 0;
  for (size_t i = 0; i < members->size(); ++i) {
    if (dropped[i]) continue;
    if (kept != i) (*members)[kept] = std::move((*members)[i]);
    ++kept;
  }
  members->resize(kept);
}

// SAX handler for Json::sax_parse. Each callback returns true to go on, and parse_error returns
// false so that sax_parse fails. levels_[0..depth_) are the open containers, innermost last.
class TreeBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit TreeBuilder(Json* root) : root_(root) {}

  bool null() { return Put(Json()); }
  bool boolean(bool v) { return Put(Json(v)); }
  bool number_integer(number_integer_t v) { return Put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return Put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return Put(Json(v)); }
  bool string(string_t& v) { return Put(Json(std::move(v))); }
  bool binary(binary_t& v) { return Put(Json(std::move(v))); }
  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  // Points value_ at the slot that the next scalar or container fills.
  bool key(string_t& k) {
    value_ = &Member(Top(), std::move(k));
    return true;
  }
  bool end_object() {
    Level& level = Top();
    // Up to kScanned members, Member has already reused repeated keys. Past that, later keys are
    // appended unchecked, including repeats of the first ones, so the whole list is merged here.
    if (level.members.size() > kScanned) MergeRepeatedKeys(&level.members);
    auto& object = level.node->get_ref<Json::object_t&>();
    object.reserve(level.members.size());
    for (auto& [name, value] : level.members)
      object.emplace_back(std::move(name), std::move(value));
    // clear keeps the capacity for the next object at this depth.
    level.members.clear();
    --depth_;
    return true;
  }
  bool end_array() {
    // Array elements were pushed directly by Place, so closing only leaves the level.
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // One open container; kept for the next one at its depth, so that its
  // buffer is reused.
  struct Level {
    Json* node = nullptr;
    Members members;
  };

  // Requires depth_ > 0.
  Level& Top() { return *levels_[depth_ - 1]; }

  Json& Member(Level& level, std::string&& name) {
    Members& members = level.members;
    // With few members a linear scan is cheap, and a repeated key overwrites the earlier slot,
    // which keeps its first place and takes the last value.
    if (members.size() < kScanned) {
      for (auto& member : members)
        if (member.first == name) return member.second;
    }
    members.emplace_back(std::move(name), Json());
    return members.back().second;
  }

  // Where a value goes: the root, a new array element, or the member under
  // the last key. An open container's place stays put: nothing is added
  // beside it until it closes.
  Json* Place(Json&& v) {
    // A top-level value becomes the whole result.
    if (depth_ == 0) {
      *root_ = std::move(v);
      return root_;
    }
    Level& top = Top();
    if (top.node->is_array()) {
      auto& array = top.node->get_ref<Json::array_t&>();
      array.push_back(std::move(v));
      return &array.back();
    }
    *value_ = std::move(v);
    return value_;
  }
  bool Put(Json&& v) {
    Place(std::move(v));
    return true;
  }
  bool Open(Json::value_t type) {
    Json* node = Place(Json(type));
    // levels_ grows only past its deepest point so far. unique_ptr keeps each Level, and its
    // members buffer, at a fixed address when the vector reallocates.
    if (depth_ == levels_.size()) levels_.push_back(std::make_unique<Level>());
    levels_[depth_++]->node = node;
    return true;
  }

  // Owned by the caller of the constructor.
  Json* root_;
  std::vector<std::unique_ptr<Level>> levels_;
  size_t depth_ = 0;
  // Slot inside the top object's members vector. It stays valid because nothing is appended to
  // that vector until the value is placed.
  Json* value_ = nullptr;
};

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
// A new tree of its own, with node_ at its root.
JsonValue::JsonValue(Json value)
    : root_(std::make_shared<Json>(std::move(value))), node_(root_.get()) {}
// A view sharing an existing tree. node_ must point into root.
JsonValue::JsonValue(std::shared_ptr<Json> root, Json* node)
    : root_(std::move(root)), node_(node) {}

JsonValue JsonValue::Object() { return JsonValue(Json::object()); }
JsonValue JsonValue::Array() { return JsonValue(Json::array()); }

// Returns 0 on success and 1 on failure. The reset comes first, so any failure, including null
// text, leaves a null value.
int JsonValue::ParseFromJson(const char* text, size_t length) {
  root_ = std::make_shared<Json>();
  node_ = root_.get();
  // The depth scan runs before parsing, so the recursive builder, destructor and printer never
  // meet deeper nesting.
  if (!text || !internal::NestingWithin(text, length, kMaxDepth)) return 1;
  Json parsed;
  TreeBuilder builder(&parsed);
  // Parses into a local tree that is moved in only on success, so a partial tree is never kept.
  // strict rejects anything after the value.
  if (!Json::sax_parse(text, text + length, &builder, nlohmann::detail::input_format_t::json,
                       /*strict=*/true, /*ignore_comments=*/false))
    return 1;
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

// The result shares root_, so it stays valid after this value goes away. A missing key or a
// non-object gives a fresh null.
JsonValue JsonValue::operator[](const std::string& key) const {
  if (node_->is_object()) {
    auto it = node_->find(key);
    if (it != node_->end()) return JsonValue(root_, &*it);
  }
  return JsonValue();
}

// An out-of-range index or a non-array gives a fresh null.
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
  // Scalars count as 0.
  return node_->is_array() || node_->is_object() ? node_->size() : 0;
}

std::string JsonValue::AsString() const {
  const std::string* s = node_->get_ptr<const std::string*>();
  return s ? *s : std::string();
}

// Valid only while the tree lives and that string is not changed. Non-strings give "".
const char* JsonValue::GetCStr() const {
  const std::string* s = node_->get_ptr<const std::string*>();
  return s ? s->c_str() : "";
}

int64_t JsonValue::AsInteger() const {
  // Unsigned first: the signed pointer read also accepts unsigned storage.
  if (const uint64_t* u = node_->get_ptr<const uint64_t*>()) {
    // Clamps. Unsigned 1e19 gives INT64_MAX.
    return *u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(*u);
  }
  if (const int64_t* i = node_->get_ptr<const int64_t*>()) return *i;
  if (const double* d = node_->get_ptr<const double*>()) {
    // NaN is the only value not equal to itself and gives 0.
    if (!(*d == *d)) return 0;
    // The bound is 2^63. Values beyond int64 clamp before the cast, where converting them would be
    // undefined. For example, -1e300 gives INT64_MIN and 2.9 truncates to 2.
    if (*d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    if (*d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(*d);
  }
  return 0;
}

// Saturates. For example, 3000000000 gives 2147483647.
int32_t JsonValue::AsInt32() const {
  const int64_t v = AsInteger();
  if (v < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

uint64_t JsonValue::AsUint64() const {
  // Unsigned storage returns whole, even past INT64_MAX. Negative values give 0.
  if (const uint64_t* u = node_->get_ptr<const uint64_t*>()) return *u;
  const int64_t v = AsInteger();
  return v < 0 ? 0 : static_cast<uint64_t>(v);
}

double JsonValue::AsDouble() const {
  // Non-numbers, including booleans, give 0.0.
  return node_->is_number() ? node_->get<double>() : 0.0;
}

bool JsonValue::AsBool() const {
  const bool* b = node_->get_ptr<const bool*>();
  return b ? *b : false;
}

void JsonValue::Detach() {
  // Copy-on-write. A view from operator[], or a tree that is shared, gets its own copy first. So
  // after v = obj["a"], a v.Set leaves obj unchanged.
  if (root_.use_count() == 1 && node_ == root_.get()) return;
  root_ = std::make_shared<Json>(*node_);
  node_ = root_.get();
}

void JsonValue::Set(const std::string& key, const JsonValue& value) {
  // Only null or object nodes accept members. A null becomes an object on its first Set.
  if (!node_->is_null() && !node_->is_object()) return;
  Json copy = *value.node_;  // value may share our storage
  Detach();
  (*node_)[key] = std::move(copy);
}

void JsonValue::Append(const JsonValue& value) {
  // A null becomes an array on its first Append. Any other non-array ignores the call.
  if (!node_->is_null() && !node_->is_array()) return;
  Json copy = *value.node_;
  Detach();
  node_->push_back(std::move(copy));
}

// Indents by 3 and ends with a newline. ToString is compact.
std::string JsonValue::ToStyledString() const { return Dump(*node_, 3) + "\n"; }
std::string JsonValue::ToString() const { return Dump(*node_, -1); }

}  // namespace json
}  // namespace base
