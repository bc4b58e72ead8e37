// How each value type is written into and read from the variant of its
// observable. Reads never fail: an empty variant or a missing member reads as
// the neutral value (false, empty text, 0).
#ifndef KLUI_VALUE_CODEC_H_
#define KLUI_VALUE_CODEC_H_

#include <cstdint>
#include <string>
#include <type_traits>

#include "base/variant/variant.h"

// Types with members ToVariant() and static From(const Variant&).
template <class T, class Enable = void>
struct KLValueCodec {
  static base::variant::Variant Write(const T& value) { return value.ToVariant(); }
  static T Read(const base::variant::Variant& value) { return T::From(value); }
};

// Enumerations: the signed 64-bit integer of the enumerator.
template <class T>
struct KLValueCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static base::variant::Variant Write(const T& value) {
    return base::variant::Variant(static_cast<long long>(value));
  }
  static T Read(const base::variant::Variant& value) {
    return static_cast<T>(value.AsInteger());
  }
};

template <>
struct KLValueCodec<base::variant::Variant> {
  static base::variant::Variant Write(const base::variant::Variant& value) { return value; }
  static base::variant::Variant Read(const base::variant::Variant& value) { return value; }
};

template <>
struct KLValueCodec<bool> {
  static base::variant::Variant Write(const bool& value) { return base::variant::Variant(value); }
  static bool Read(const base::variant::Variant& value) { return value.AsBoolean(); }
};

template <>
struct KLValueCodec<std::string> {
  static base::variant::Variant Write(const std::string& value) {
    return base::variant::Variant(value);
  }
  static std::string Read(const base::variant::Variant& value) { return value.AsStr(); }
};

template <>
struct KLValueCodec<int> {
  static base::variant::Variant Write(const int& value) { return base::variant::Variant(value); }
  static int Read(const base::variant::Variant& value) { return value.AsInt32(); }
};

template <>
struct KLValueCodec<unsigned int> {
  static base::variant::Variant Write(const unsigned int& value) {
    return base::variant::Variant(value);
  }
  static unsigned int Read(const base::variant::Variant& value) { return value.AsUint32(); }
};

template <>
struct KLValueCodec<double> {
  static base::variant::Variant Write(const double& value) {
    return base::variant::Variant(value);
  }
  static double Read(const base::variant::Variant& value) { return value.AsDouble(); }
};

#endif  // KLUI_VALUE_CODEC_H_
