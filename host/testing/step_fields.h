// Reading one scenario step's fields: each read checks the field's kind
// and marks it known; Finish() then refuses fields the step does not know.
// Reading never touches the host: a step kind's reader turns the fields
// into what it will play, and the runner checks every step of a scenario
// this way before the first one plays.
#ifndef HOST_TESTING_STEP_FIELDS_H_
#define HOST_TESTING_STEP_FIELDS_H_

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {
namespace testing {

inline constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();
inline constexpr int64_t kMinInt32 = std::numeric_limits<int32_t>::min();
inline constexpr int64_t kMaxUint32 = std::numeric_limits<uint32_t>::max();

// "a string", "an integer", ...: the JSON kind of a value, for messages.
const char* JsonKindOf(const nlohmann::ordered_json& value);

// Objects equal key by key whatever their order; arrays in order; numbers
// by value whatever their JSON integer kind.
bool JsonEqual(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);

// A name inside one of the runner's directories: relative, no "..".
bool IsInsideName(const std::string& name);

class StepFields {
 public:
  using Json = nlohmann::ordered_json;

  // What a step does to the names later steps use ("shown", "built"), so
  // that a step naming something no earlier step made is refused before
  // anything plays.
  struct NameUse {
    enum Kind { kMakes, kNeeds, kDrops, kDropsAll };
    Kind kind;
    std::string space;
    std::string name;
    std::string field;
    // kNeeds: a name in this space does as well.
    std::string or_space;
  };

  explicit StepFields(const Json& step);

  bool Has(const char* key) const { return step_.contains(key); }

  // Any JSON value, null included; nullptr when absent.
  const Json* Value(const char* key);

  std::string Text(const char* key);
  std::string Text(const char* key, const std::string& fallback);

  bool Flag(const char* key);
  bool Flag(const char* key, bool fallback);

  int64_t Integer(const char* key, int64_t min, int64_t max);
  int64_t Integer(const char* key, int64_t min, int64_t max, int64_t fallback);

  // An id: an integer, or a text of hexadecimal digits after "0x"
  // ("0x11bee49d"), in min..max. The step's line in the trace shows it in
  // decimal.
  int64_t Id(const char* key, int64_t min, int64_t max);

  uint64_t Unsigned(const char* key);
  uint64_t Unsigned(const char* key, uint64_t fallback);

  // An object, or null when `null_ok`; nullptr when absent (and then an
  // error when `required`).
  const Json* Object(const char* key, bool required, bool null_ok = false);

  // A non-empty array of numbers of 1 or more (request or download
  // numbers); empty when absent or at fault.
  std::vector<uint64_t> Numbers(const char* key, const char* what);

  // A point [x, y] of two integers of 0 or more (at most 2^31 - 1); false
  // when absent or at fault.
  bool Point(const char* key, int* x, int* y);

  // Exactly one of two fields.
  void OneOf(const char* a, const char* b);

  void Makes(const std::string& space, const std::string& name);
  void Needs(const std::string& space, const std::string& name, const char* field);
  // A name made in either space.
  void NeedsEither(const std::string& space, const std::string& or_space,
                   const std::string& name, const char* field);
  void Drops(const std::string& space, const std::string& name);
  void DropsAll(const std::string& space);
  const std::vector<NameUse>& names() const { return names_; }

  // The first fault found; the field it names is field().
  void Fail(const std::string& message, const std::string& field = "");
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& field() const { return field_; }

  // Refuses every field no read asked for. True when the step is well
  // formed.
  bool Finish();

  // The step as the trace shows it: without "do", ids in decimal.
  Json Echo() const;

 private:
  std::string TextOf(const char* key, const Json& v);
  void Missing(const char* key);
  void Wrong(const char* key, const char* expected, const Json& v);

  const Json& step_;
  std::set<std::string> known_;
  Json decimal_ids_ = Json::object();
  std::vector<NameUse> names_;
  std::string error_;
  std::string field_;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_STEP_FIELDS_H_
