// A cheap scan that refuses deeply nested JSON before any recursive code
// (conversion, destruction, printing) can meet it.
#ifndef HOST_BASE_JSON_DEPTH_H_
#define HOST_BASE_JSON_DEPTH_H_

#include <cstddef>

namespace base {
namespace json {
namespace internal {

inline bool NestingWithin(const char* text, size_t length, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace internal
}  // namespace json
}  // namespace base

#endif  // HOST_BASE_JSON_DEPTH_H_
