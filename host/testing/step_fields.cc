/*
 * Checks one scenario step, a JSON object, field by field, with a few free helpers for JSON kinds,
 * equality and relative names. Each typed reader looks its key up through Value, which marks the
 * key known, then checks the value's kind and range and returns the value or a fallback. Every
 * fault goes through Fail, which keeps only the first message and its field, so a caller can read
 * all fields and then ask ok() or error() once. Finish afterwards fails on any key no reader asked
 * for, and Echo rebuilds the step for the trace with hex ids in decimal. The name-use methods only
 * append NameUse records in call order for a caller to check across steps.
 */
#include "host/testing/step_fields.h"

#include <utility>

namespace host {
namespace testing {

using Json = StepFields::Json;

// The switch covers every value_t the library has for a parsed value, so "nothing" is reached only
// by a kind a parse never produces, such as a discarded value.
const char* JsonKindOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    // Both integer kinds read as "an integer", so a message does not depend on whether the number
    // was parsed as signed or unsigned.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "nothing";
  }
}

// ordered_json's own == compares object members in insertion order, so objects are walked key by
// key here to make {"a":1,"b":2} equal {"b":2,"a":1}.
bool JsonEqual(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    // Equal sizes plus every key of a found in b means the key sets match, since object keys are
    // unique.
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !JsonEqual(it.value(), *other)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!JsonEqual(a[i], b[i])) return false;
    }
    return true;
  }
  // Scalars and mixed kinds fall to the library's ==, which compares numbers by value across
  // integer kinds, so 3 parsed as unsigned equals 3 parsed as signed.
  return a == b;
}

// Splits on '/' and rejects any segment that is exactly "..", so "a/../b" fails while "a/...b" and
// "a//b" pass; an empty or absolute name fails at once.
bool IsInsideName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  // The bound is <= so the segment after the last slash, or the only segment, is also checked;
  // start = size + 1 then ends the loop.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

namespace {

// "0x" and 1 to 16 hexadecimal digits; false otherwise.
bool ParseHex(const std::string& text, uint64_t* value) {
  // At most 16 digits after the prefix, so v below can never overflow 64 bits; "0x" with no digits
  // is refused by the length check.
  if (text.size() < 3 || text.size() > 18 || text[0] != '0' ||
      (text[1] != 'x' && text[1] != 'X')) {
    return false;
  }
  uint64_t v = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    // Example: "0x1F" gives 1 and then 1 * 16 + 15 = 31.
    v = v * 16 + static_cast<uint64_t>(digit);
  }
  *value = v;
  return true;
}

}  // namespace

// step_ is held by reference, so the JSON step must outlive this object. "do" is pre-marked known
// because it names the step kind, not a field of it.
StepFields::StepFields(const Json& step) : step_(step) { known_.insert("do"); }

// Every read funnels through here, so merely asking for a key, present or not, keeps Finish from
// refusing it.
const Json* StepFields::Value(const char* key) {
  known_.insert(key);
  auto it = step_.find(key);
  return it == step_.end() ? nullptr : &*it;
}

std::string StepFields::Text(const char* key) {
  const Json* v = Value(key);
  // The comma operator records the fault and still returns an empty string, so the caller keeps
  // going and reports only at the end.
  if (!v) return Missing(key), std::string();
  return TextOf(key, *v);
}

std::string StepFields::Text(const char* key, const std::string& fallback) {
  const Json* v = Value(key);
  return v ? TextOf(key, *v) : fallback;
}

bool StepFields::Flag(const char* key, bool fallback) {
  const Json* v = Value(key);
  if (!v) return fallback;
  if (!v->is_boolean()) return Wrong(key, "a boolean", *v), fallback;
  return v->get<bool>();
}

// The required form reports a missing key and then reads with false as fallback; if the key is
// present but not a boolean, Wrong's message is the one kept.
bool StepFields::Flag(const char* key) {
  if (!Has(key)) Missing(key);
  return Flag(key, false);
}

int64_t StepFields::Integer(const char* key, int64_t min, int64_t max) {
  // Has does not mark the key known, but an absent key is never iterated by Finish, so that does
  // not matter; a present key is marked by the four-argument form.
  if (!Has(key)) return Missing(key), 0;
  return Integer(key, min, max, 0);
}

int64_t StepFields::Integer(const char* key, int64_t min, int64_t max,
                            int64_t fallback) {
  const Json* v = Value(key);
  if (!v) return fallback;
  if (!v->is_number_integer()) return Wrong(key, "an integer", *v), fallback;
  // An unsigned value can only exceed max, so just the upper bound is tested; a signed value is
  // tested against both. Example: min 0, max 10 and -3 takes the signed branch and fails.
  const bool fits = v->is_number_unsigned()
                        ? v->get<uint64_t>() <= static_cast<uint64_t>(max)
                        : v->get<int64_t>() >= min && v->get<int64_t>() <= max;
  if (!fits) {
    Fail("field \"" + std::string(key) + "\": " + v->dump() + " is out of range " +
             std::to_string(min) + ".." + std::to_string(max),
         key);
    return fallback;
  }
  // Reached only when the value fits, so the unsigned value is at most max and the cast keeps it.
  return v->is_number_unsigned() ? static_cast<int64_t>(v->get<uint64_t>())
                                 : v->get<int64_t>();
}

int64_t StepFields::Id(const char* key, int64_t min, int64_t max) {
  const Json* v = Value(key);
  if (!v) return Missing(key), 0;
  // A non-string id, integer or not, is handed to Integer, which also reports wrong kinds and
  // out-of-range values.
  if (!v->is_string()) return Integer(key, min, max);
  uint64_t value = 0;
  if (!ParseHex(v->get<std::string>(), &value)) {
    Fail("field \"" + std::string(key) + "\": " + v->dump() +
             " is not an id (an integer, or \"0x\" and hexadecimal digits)",
         key);
    return 0;
  }
  // Checking value > max before using id keeps a hex value above the signed range from passing as
  // a negative number.
  const int64_t id = static_cast<int64_t>(value);
  if (value > static_cast<uint64_t>(max) || id < min) {
    Fail("field \"" + std::string(key) + "\": " + v->dump() + " is out of range " +
             std::to_string(min) + ".." + std::to_string(max),
         key);
    return 0;
  }
  // Only hex ids are stored: Echo shows an integer id as it was written and a hex one in decimal.
  // Example: "0x10" is stored and echoed as 16.
  decimal_ids_[key] = id;
  return id;
}

uint64_t StepFields::Unsigned(const char* key) {
  if (!Has(key)) return Missing(key), 0;
  return Unsigned(key, 0);
}

uint64_t StepFields::Unsigned(const char* key, uint64_t fallback) {
  const Json* v = Value(key);
  if (!v) return fallback;
  // Accepts a non-negative signed value too, since a parsed number may carry either integer kind.
  if (v->is_number_unsigned()) return v->get<uint64_t>();
  if (v->is_number_integer() && v->get<int64_t>() >= 0)
    return static_cast<uint64_t>(v->get<int64_t>());
  Wrong(key, "an integer of 0 or more", *v);
  return fallback;
}

const Json* StepFields::Object(const char* key, bool required, bool null_ok) {
  const Json* v = Value(key);
  if (!v) {
    if (required) Missing(key);
    return nullptr;
  }
  // When null_ok is set, a JSON null is returned as a pointer, so callers must tell null from an
  // object themselves.
  if (v->is_object() || (null_ok && v->is_null())) return v;
  Wrong(key, null_ok ? "an object or null" : "an object", *v);
  return nullptr;
}

std::vector<uint64_t> StepFields::Numbers(const char* key, const char* what) {
  std::vector<uint64_t> numbers;
  const Json* v = Value(key);
  if (!v) return numbers;
  // An absent key yields an empty vector with no fault; a present but empty array is a fault.
  if (!v->is_array() || v->empty()) {
    Fail("field \"" + std::string(key) + "\": expected a non-empty array of " + what +
             " numbers",
         key);
    return numbers;
  }
  // Every bad element calls Fail, but only the first message survives, and good elements are still
  // collected, so on a fault the vector may hold only some of the numbers.
  for (const Json& n : *v) {
    if (n.is_number_unsigned() && n.get<uint64_t>() >= 1) {
      numbers.push_back(n.get<uint64_t>());
    } else {
      Fail("field \"" + std::string(key) + "\": " + n.dump() + " is not a " + what +
               " number",
           key);
    }
  }
  return numbers;
}

bool StepFields::Point(const char* key, int* x, int* y) {
  const Json* v = Value(key);
  if (!v) return false;
  // Bounding by kMaxInt32 lets the later casts to int keep the value exactly.
  auto coordinate = [](const Json& c) {
    return c.is_number_integer() && c.get<int64_t>() >= 0 && c.get<int64_t>() <= kMaxInt32;
  };
  if (!v->is_array() || v->size() != 2 || !coordinate((*v)[0]) || !coordinate((*v)[1])) {
    Fail("field \"" + std::string(key) + "\": expected [x, y], two integers of 0 or more", key);
    return false;
  }
  *x = static_cast<int>((*v)[0].get<int64_t>());
  *y = static_cast<int>((*v)[1].get<int64_t>());
  return true;
}

void StepFields::OneOf(const char* a, const char* b) {
  // Has(a) == Has(b) is true both when neither is present and when both are. Neither key is marked
  // known here.
  if (Has(a) == Has(b))
    Fail(std::string("needs exactly one of \"") + a + "\" and \"" + b + "\"");
}

void StepFields::Makes(const std::string& space, const std::string& name) {
  names_.push_back({NameUse::kMakes, space, name, "", ""});
}

void StepFields::Needs(const std::string& space, const std::string& name,
                       const char* field) {
  names_.push_back({NameUse::kNeeds, space, name, field, ""});
}

void StepFields::NeedsEither(const std::string& space, const std::string& or_space,
                             const std::string& name, const char* field) {
  names_.push_back({NameUse::kNeeds, space, name, field, or_space});
}

void StepFields::Drops(const std::string& space, const std::string& name) {
  names_.push_back({NameUse::kDrops, space, name, "", ""});
}

void StepFields::DropsAll(const std::string& space) {
  names_.push_back({NameUse::kDropsAll, space, "", "", ""});
}

// First fault wins: later calls are ignored, so the message and field always describe the earliest
// problem found.
void StepFields::Fail(const std::string& message, const std::string& field) {
  if (!error_.empty()) return;
  error_ = message;
  field_ = field;
}

bool StepFields::Finish() {
  // Runs after all reads, since known_ only holds the keys read so far; keys are visited in the
  // step's order, so the first unknown one is reported.
  for (auto it = step_.begin(); it != step_.end(); ++it) {
    if (!known_.count(it.key())) Fail("unknown field \"" + it.key() + "\"", it.key());
  }
  return ok();
}

Json StepFields::Echo() const {
  Json echo = Json::object();
  // Iterating step_ keeps the step's own key order, as ordered_json preserves insertion order.
  for (auto it = step_.begin(); it != step_.end(); ++it) {
    if (it.key() == "do") continue;
    auto id = decimal_ids_.find(it.key());
    // Dereferencing an object iterator gives the stored value, here the decimal id.
    echo[it.key()] = id != decimal_ids_.end() ? *id : it.value();
  }
  return echo;
}

std::string StepFields::TextOf(const char* key, const Json& v) {
  if (!v.is_string()) return Wrong(key, "a string", v), std::string();
  return v.get<std::string>();
}

void StepFields::Missing(const char* key) {
  Fail("missing field \"" + std::string(key) + "\"", key);
}

// The message names the expected kind and the actual one, e.g. expected a boolean, got a string.
void StepFields::Wrong(const char* key, const char* expected, const Json& v) {
  Fail("field \"" + std::string(key) + "\": expected " + expected + ", got " +
           JsonKindOf(v),
       key);
}

}  // namespace testing
}  // namespace host
