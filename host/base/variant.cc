/*
 * Implements Variant's typed reads, map and array edits, and equality over its std::variant
 * storage. Reads never fail: a mismatched type gives zero, false, null, or a shared empty string,
 * array or map. Numeric reads convert among int32, int64, uint64 and double by clamping to the
 * target's range, and NaN gives 0. The map and array writers first turn a Variant of any other
 * type into an empty container, discarding its old value.
 */
#include "base/variant/variant.h"

#include <cmath>
#include <limits>

#include "base/json/json_value.h"

namespace base {
namespace variant {
namespace {

// Heap-allocated and never destroyed, so the reference AsString returns stays valid even during
// static destruction.
const std::string& EmptyString() {
  static const std::string* empty = new std::string();
  return *empty;
}

// Clamps to T's range: for int32_t, 3e9 gives 2147483647 and -1e12 gives -2147483648. Values
// inside the range are truncated toward zero by the cast.
template <class T>
T SaturateFromDouble(double d) {
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<T>::min()))
    return std::numeric_limits<T>::min();
  if (d >= static_cast<double>(std::numeric_limits<T>::max()))
    return std::numeric_limits<T>::max();
  return static_cast<T>(d);
}

template <class T>
T SaturateFromSigned(int64_t v) {
  // Signed targets compare in int64_t. Unsigned targets reject negatives first (-1 gives 0) and
  // compare the rest as uint64_t, so 5000000000 read as uint32_t gives 4294967295.
  if constexpr (std::is_signed_v<T>) {
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()))
      return std::numeric_limits<T>::min();
    if (v > static_cast<int64_t>(std::numeric_limits<T>::max()))
      return std::numeric_limits<T>::max();
    return static_cast<T>(v);
  } else {
    if (v < 0) return 0;
    if (static_cast<uint64_t>(v) > std::numeric_limits<T>::max())
      return std::numeric_limits<T>::max();
    return static_cast<T>(v);
  }
}

template <class T>
T SaturateFromUnsigned(uint64_t v) {
  // Only the upper bound can be exceeded: 18446744073709551615 read as int64_t gives
  // 9223372036854775807.
  if (v > static_cast<uint64_t>(std::numeric_limits<T>::max()))
    return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

}  // namespace

// Numbers convert among themselves with saturation; everything else is 0.
template <class T>
static T NumberAs(const Variant& v) {
  switch (v.GetType()) {
    case Variant::kTypeInt32:
    case Variant::kTypeInt64:
      return SaturateFromSigned<T>(v.AsInteger());
    case Variant::kTypeUInt64:
      return SaturateFromUnsigned<T>(v.AsUint64());
    case Variant::kTypeDouble:
      return SaturateFromDouble<T>(v.AsDouble());
    default:
      return 0;
  }
}

bool Variant::AsBoolean() const {
  const bool* b = std::get_if<kTypeBoolean>(&storage_);
  return b ? *b : false;
}

int64_t Variant::AsInteger() const {
  if (const int32_t* i = std::get_if<kTypeInt32>(&storage_)) return *i;
  if (const int64_t* i = std::get_if<kTypeInt64>(&storage_)) return *i;
  // A uint64 above the int64 range clamps, and a double is clamped and then truncated, so 2.9
  // reads as 2.
  if (const uint64_t* u = std::get_if<kTypeUInt64>(&storage_))
    return SaturateFromUnsigned<int64_t>(*u);
  if (const double* d = std::get_if<kTypeDouble>(&storage_))
    return SaturateFromDouble<int64_t>(*d);
  return 0;
}

uint64_t Variant::AsUint64() const {
  if (const uint64_t* u = std::get_if<kTypeUInt64>(&storage_)) return *u;
  if (const int32_t* i = std::get_if<kTypeInt32>(&storage_))
    return SaturateFromSigned<uint64_t>(*i);
  if (const int64_t* i = std::get_if<kTypeInt64>(&storage_))
    return SaturateFromSigned<uint64_t>(*i);
  if (const double* d = std::get_if<kTypeDouble>(&storage_))
    return SaturateFromDouble<uint64_t>(*d);
  return 0;
}

// An integer that fits in 32 unsigned bits gives those bits, as the host's
// own read does: colours travel as unsigned 0xAARRGGBB and are read back
// signed. Everything else saturates like the other reads.
int32_t Variant::AsInt32() const {
  // For an integer holding 4278190080 (0xFF000000), the value exceeds the int32 maximum but fits
  // in uint32, so its bits give -16777216. An integer of 5000000000 falls through and saturates to
  // 2147483647.
  if (IsInteger()) {
    const int64_t value = AsInteger();
    if (value > std::numeric_limits<int32_t>::max() &&
        value <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
      return static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  return NumberAs<int32_t>(*this);
}
// Plain saturation: an int32 of -16777216 gives 0 here, not 4278190080.
uint32_t Variant::AsUint32() const { return NumberAs<uint32_t>(*this); }

double Variant::AsDouble() const {
  if (const double* d = std::get_if<kTypeDouble>(&storage_)) return *d;
  // uint64 is converted directly, because reading it through AsInteger would clamp values above
  // the int64 range; values beyond 2^53 may round.
  if (const uint64_t* u = std::get_if<kTypeUInt64>(&storage_))
    return static_cast<double>(*u);
  if (IsInteger()) return static_cast<double>(AsInteger());
  return 0;
}

const std::string& Variant::AsString() const {
  const std::string* s = std::get_if<kTypeString>(&storage_);
  return s ? *s : EmptyString();
}

void* Variant::AsPointer() const {
  void* const* p = std::get_if<kTypePointer>(&storage_);
  return p ? *p : nullptr;
}

std::weak_ptr<void> Variant::AsAnyWeak() const {
  const WeakHandle* w = std::get_if<kTypeWeak>(&storage_);
  return w ? w->ptr : std::weak_ptr<void>();
}

const std::string& Variant::WeakTypeToken() const {
  const WeakHandle* w = std::get_if<kTypeWeak>(&storage_);
  return w ? w->type_token : EmptyString();
}

const Variant::Array& Variant::AsArray() const {
  // The shared empty containers are never freed, so a reference returned for a non-array or
  // non-map stays valid indefinitely.
  static const Array* empty = new Array();
  const Array* a = std::get_if<kTypeArray>(&storage_);
  return a ? *a : *empty;
}

const Variant::Map& Variant::AsMap() const {
  static const Map* empty = new Map();
  const Map* m = std::get_if<kTypeMap>(&storage_);
  return m ? *m : *empty;
}

const Variant* Variant::Get(const std::string& key) const {
  const Map* m = std::get_if<kTypeMap>(&storage_);
  // Null for a non-map or an absent key, so callers can tell a missing key from a stored null.
  if (!m) return nullptr;
  auto it = m->find(key);
  return it == m->end() ? nullptr : &it->second;
}

void Variant::Set(const std::string& key, Variant value) {
  (*this)[key] = std::move(value);
}

Variant& Variant::operator[](const std::string& key) {
  // Any non-map value is replaced by an empty map, so indexing a string discards the string. A
  // missing key is inserted as a default-constructed Variant.
  if (!IsMap()) storage_.emplace<kTypeMap>();
  return std::get<kTypeMap>(storage_)[key];
}

bool Variant::Remove(const std::string& key) {
  Map* m = std::get_if<kTypeMap>(&storage_);
  return m && m->erase(key) > 0;
}

std::string Variant::GetString(const std::string& key,
                               const std::string& def) const {
  const Variant* v = Get(key);
  // The key must hold a string; any other type, including a number, gives def.
  return v && v->IsString() ? v->AsString() : def;
}

bool Variant::GetBoolean(const std::string& key, bool def) const {
  const Variant* v = Get(key);
  return v && v->IsBoolean() ? v->AsBoolean() : def;
}

int32_t Variant::GetInt32(const std::string& key, int32_t def) const {
  const Variant* v = Get(key);
  // Any number type is accepted and converted by the As reads, so 3.7 under GetInt32 gives 3,
  // while a string "5" gives def.
  return v && v->IsNumber() ? v->AsInt32() : def;
}

int64_t Variant::GetInteger(const std::string& key, int64_t def) const {
  const Variant* v = Get(key);
  return v && v->IsNumber() ? v->AsInteger() : def;
}

uint32_t Variant::GetUint32(const std::string& key, uint32_t def) const {
  const Variant* v = Get(key);
  return v && v->IsNumber() ? v->AsUint32() : def;
}

uint64_t Variant::GetUint64(const std::string& key, uint64_t def) const {
  const Variant* v = Get(key);
  return v && v->IsNumber() ? v->AsUint64() : def;
}

double Variant::GetDouble(const std::string& key, double def) const {
  const Variant* v = Get(key);
  return v && v->IsNumber() ? v->AsDouble() : def;
}

void Variant::Append(Variant value) {
  // Like operator[], a non-array is first replaced by an empty array, losing its value.
  if (!IsArray()) storage_.emplace<kTypeArray>();
  std::get<kTypeArray>(storage_).push_back(std::move(value));
}

size_t Variant::Size() const {
  if (const Array* a = std::get_if<kTypeArray>(&storage_)) return a->size();
  if (const Map* m = std::get_if<kTypeMap>(&storage_)) return m->size();
  return 0;
}

const Variant* Variant::At(size_t index) const {
  const Array* a = std::get_if<kTypeArray>(&storage_);
  return a && index < a->size() ? &(*a)[index] : nullptr;
}

bool Variant::operator==(const Variant& other) const {
  // Types must match exactly, so an int32 5, an int64 5 and 5.0 all compare unequal.
  if (GetType() != other.GetType()) return false;
  // Weak handles are equal when their type tokens match and they share ownership, tested with
  // owner_before in both directions, which still holds after the object expires.
  if (const WeakHandle* w = std::get_if<kTypeWeak>(&storage_)) {
    const WeakHandle& o = std::get<kTypeWeak>(other.storage_);
    return w->type_token == o.type_token && !w->ptr.owner_before(o.ptr) &&
           !o.ptr.owner_before(w->ptr);
  }
  switch (GetType()) {
    case kTypeNull:
      return true;
    case kTypeBoolean:
      return AsBoolean() == other.AsBoolean();
    case kTypeString:
      return AsString() == other.AsString();
    case kTypeInt32:
    case kTypeInt64:
      return AsInteger() == other.AsInteger();
    case kTypeUInt64:
      return AsUint64() == other.AsUint64();
    case kTypeDouble:
      return AsDouble() == other.AsDouble();
    case kTypePointer:
      return AsPointer() == other.AsPointer();
    case kTypeArray:
      return AsArray() == other.AsArray();
    case kTypeMap:
      return AsMap() == other.AsMap();
    default:
      return false;
  }
}

}  // namespace variant
}  // namespace base

namespace framework {

std::string VariantToString(const base::variant::Variant& value) {
  // A null Variant gives an empty string rather than going through ToString.
  return value.IsNull() ? std::string() : value.ToString();
}

std::string VariantToString(const base::variant::Variant* value) {
  return value ? VariantToString(*value) : std::string();
}

}  // namespace framework
