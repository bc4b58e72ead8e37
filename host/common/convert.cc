/*
 * Lowercases only ASCII 'A' to 'Z' and leaves every other byte as it is; a null text gives an
 * empty string.
 */
#include "util/convert.h"

namespace util {
namespace convert {

std::string ToLower(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace convert
}  // namespace util
