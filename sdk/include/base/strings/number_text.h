// Conversions between numbers and text that the module's features share.
#ifndef BASE_STRINGS_NUMBER_TEXT_H_
#define BASE_STRINGS_NUMBER_TEXT_H_

#include <sstream>
#include <string>
#include <type_traits>

namespace base {

// Width 0 gives std::to_string; any other width pads with '0' in front of the
// whole text, sign included, and never cuts a longer number.
template <class T>
std::string NumberToPaddedString(T value, int width) {
  static_assert(std::is_integral_v<T> || std::is_enum_v<T>,
                "a number or an enumeration");
  if constexpr (std::is_enum_v<T>) {
    return NumberToPaddedString(static_cast<int>(value), width);
  } else {
    if (width == 0) return std::to_string(value);
    std::ostringstream out;
    out.width(width);
    out.fill('0');
    out << value;
    return out.str();
  }
}

// Digits, at most one '.', and a '-' only at the start.
inline bool IsNumericString(const std::string& text) {
  if (text.empty()) return false;
  bool seen_point = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    if (c == '-' && i == 0) continue;
    return false;
  }
  return true;
}

// 0 for text that is not numeric; otherwise what a stream extracts, reading
// up to the first character that cannot continue the number. Negative text
// gives 0 for an unsigned result instead of wrapping around.
template <class T>
T StringToNumber(const std::string& text) {
  static_assert(std::is_integral_v<T>, "an integer type");
  if (!IsNumericString(text)) return 0;
  if constexpr (std::is_unsigned_v<T>) {
    if (text[0] == '-') return 0;
  }
  std::istringstream in(text);
  T value = 0;
  in >> value;
  return value;
}

}  // namespace base

#endif  // BASE_STRINGS_NUMBER_TEXT_H_
