// The host's dynamic value: every event payload, call argument, property and
// action argument travels as one of these.
#ifndef BASE_VARIANT_VARIANT_H_
#define BASE_VARIANT_VARIANT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace base {
namespace json {
class JsonValue;
}  // namespace json

namespace variant {

class Variant;

// A weak handle that remembers the static type it was made from, so that a
// reader can refuse it instead of casting it to the wrong interface.
struct WeakHandle {
  std::weak_ptr<void> ptr;
  std::string type_token;
};

class Variant {
 public:
  // Type tags, as the host numbers them.
  enum Type : int {
    kTypeNull = 0,
    kTypeBoolean = 1,
    kTypeString = 2,
    kTypeInt32 = 3,
    kTypeDouble = 4,
    kTypePointer = 5,
    kTypeArray = 6,
    kTypeMap = 7,
    kTypeInt64 = 8,
    kTypeWeak = 9,
    kTypeUInt64 = 10,
  };

  using Array = std::vector<Variant>;
  using Map = std::map<std::string, Variant>;

  Variant() = default;
  Variant(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Variant(bool v) : storage_(std::in_place_index<kTypeBoolean>, v) {}  // NOLINT
  Variant(int v) : storage_(std::in_place_index<kTypeInt32>, v) {}  // NOLINT
  Variant(unsigned int v)  // NOLINT
      : storage_(std::in_place_index<kTypeUInt64>, v) {}
  Variant(long v)  // NOLINT
      : storage_(std::in_place_index<kTypeInt64>, static_cast<int64_t>(v)) {}
  Variant(long long v)  // NOLINT
      : storage_(std::in_place_index<kTypeInt64>, static_cast<int64_t>(v)) {}
  Variant(unsigned long v)  // NOLINT
      : storage_(std::in_place_index<kTypeUInt64>, static_cast<uint64_t>(v)) {}
  Variant(unsigned long long v)  // NOLINT
      : storage_(std::in_place_index<kTypeUInt64>, static_cast<uint64_t>(v)) {}
  Variant(double v) : storage_(std::in_place_index<kTypeDouble>, v) {}  // NOLINT
  Variant(const char* v)  // NOLINT
      : storage_(std::in_place_index<kTypeString>, v ? v : "") {}
  Variant(std::string v)  // NOLINT
      : storage_(std::in_place_index<kTypeString>, std::move(v)) {}
  Variant(void* v) : storage_(std::in_place_index<kTypePointer>, v) {}  // NOLINT
  Variant(Array v)  // NOLINT
      : storage_(std::in_place_index<kTypeArray>, std::move(v)) {}
  Variant(Map v) : storage_(std::in_place_index<kTypeMap>, std::move(v)) {}  // NOLINT
  Variant(WeakHandle v)  // NOLINT
      : storage_(std::in_place_index<kTypeWeak>, std::move(v)) {}

  static Variant EmptyArray() { return Variant(Array()); }
  static Variant EmptyMap() { return Variant(Map()); }
  static Variant MakeWeak(std::weak_ptr<void> ptr, std::string type_token) {
    return Variant(WeakHandle{std::move(ptr), std::move(type_token)});
  }
  // The class that owns a token names it as `static constexpr const char
  // kVariantTypeToken[]` together with `using VariantTokenType = <itself>;`.
  // T may derive from it: the pointer is converted to the token's type
  // before its type is erased, because a base that is not the first one
  // sits at another address than the derived object, and LockWeak reads
  // the address back as the token's type.
  template <class T>
  static Variant FromWeak(const std::shared_ptr<T>& ptr) {
    using Tagged = typename T::VariantTokenType;
    const std::shared_ptr<Tagged> tagged = ptr;
    return MakeWeak(
        std::weak_ptr<void>(std::static_pointer_cast<void>(tagged)),
        Tagged::kVariantTypeToken);
  }

  static Variant FromJson(const json::JsonValue& json);
  // Text that is not JSON gives null.
  static Variant FromJson(const std::string& text);

  // Type tests read the tag and nothing else.
  int GetType() const { return static_cast<int>(storage_.index()); }
  bool IsNull() const { return GetType() == kTypeNull; }
  bool IsBoolean() const { return GetType() == kTypeBoolean; }
  bool IsString() const { return GetType() == kTypeString; }
  bool IsPointer() const { return GetType() == kTypePointer; }
  bool IsArray() const { return GetType() == kTypeArray; }
  bool IsMap() const { return GetType() == kTypeMap; }
  bool IsWeak() const { return GetType() == kTypeWeak; }
  bool IsDouble() const { return GetType() == kTypeDouble; }
  bool IsInteger() const {
    const int t = GetType();
    return t == kTypeInt32 || t == kTypeInt64 || t == kTypeUInt64;
  }
  bool IsNumber() const { return IsInteger() || IsDouble(); }

  // Typed reads never throw: the wrong kind gives false, 0, "" or null.
  // Numbers convert among themselves; out-of-range values saturate.
  bool AsBoolean() const;
  int32_t AsInt32() const;
  int64_t AsInteger() const;
  uint32_t AsUint32() const;
  uint64_t AsUint64() const;
  double AsDouble() const;
  const std::string& AsString() const;
  const std::string& AsStr() const { return AsString(); }
  const char* AsCStr() const { return AsString().c_str(); }
  void* AsPointer() const;
  std::weak_ptr<void> AsAnyWeak() const;
  // The type token of a weak handle; "" for any other kind.
  const std::string& WeakTypeToken() const;
  // T is the class that owns the token: a handle is never cast down.
  template <class T>
  std::shared_ptr<T> LockWeak() const {
    static_assert(std::is_same_v<T, typename T::VariantTokenType>,
                  "lock a weak handle as the type that owns its token");
    if (!IsWeak() || WeakTypeToken() != T::kVariantTypeToken) return nullptr;
    return std::static_pointer_cast<T>(AsAnyWeak().lock());
  }
  const Array& AsArray() const;
  const Map& AsMap() const;

  // Map access. Reads on a non-map find nothing.
  bool Has(const std::string& key) const { return Get(key) != nullptr; }
  const Variant* Get(const std::string& key) const;
  // Makes this a map first when it holds anything else.
  void Set(const std::string& key, Variant value);
  Variant& operator[](const std::string& key);
  bool Remove(const std::string& key);

  std::string GetString(const std::string& key,
                        const std::string& def = std::string()) const;
  bool GetBoolean(const std::string& key, bool def = false) const;
  int32_t GetInt32(const std::string& key, int32_t def = 0) const;
  int64_t GetInteger(const std::string& key, int64_t def = 0) const;
  uint32_t GetUint32(const std::string& key, uint32_t def = 0) const;
  uint64_t GetUint64(const std::string& key, uint64_t def = 0) const;
  double GetDouble(const std::string& key, double def = 0) const;

  // Array access. Append makes this an array first when it holds anything else.
  void Append(Variant value);
  // Elements of an array, entries of a map, 0 otherwise.
  size_t Size() const;
  const Variant* At(size_t index) const;

  // Compact JSON text; pointers and weak handles are written as null.
  std::string ToString() const;
  json::JsonValue ToJson() const;

  bool operator==(const Variant& other) const;
  bool operator!=(const Variant& other) const { return !(*this == other); }

 private:
  // Alternative index equals the type tag.
  using Storage = std::variant<std::monostate, bool, std::string, int32_t,
                               double, void*, Array, Map, int64_t, WeakHandle,
                               uint64_t>;
  Storage storage_;
};

}  // namespace variant
}  // namespace base

namespace framework {
// The variant's text form for log lines; null (or no variant) gives "".
std::string VariantToString(const base::variant::Variant& value);
std::string VariantToString(const base::variant::Variant* value);
}  // namespace framework

#endif  // BASE_VARIANT_VARIANT_H_
