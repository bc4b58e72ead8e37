/*
 * Fills named {placeholders} in a pattern with the values given through chained Arg calls. Str
 * builds the result without changing the formatter, so it can be called again after more Args.
 */
#include "framework/strings/string_formatter.h"

#include <utility>

namespace framework {

StringFormatter::StringFormatter(std::string pattern)
    : pattern_(std::move(pattern)) {}

StringFormatter& StringFormatter::Arg(const std::string& name,
                                      const std::string& value) {
  // Giving the same name again replaces its earlier value, so each name holds at most one entry.
  for (auto& arg : args_) {
    if (arg.first == name) {
      arg.second = value;
      return *this;
    }
  }
  args_.emplace_back(name, value);
  return *this;
}

// One pass over the pattern, so that a value holding a placeholder is put in
// as it is and never replaced again.
std::string StringFormatter::Str() const {
  std::string out;
  size_t pos = 0;
  while (pos < pattern_.size()) {
    const size_t open = pattern_.find('{', pos);
    // An unmatched brace stops the scan, and the rest of the pattern is copied as it is.
    if (open == std::string::npos) break;
    const size_t close = pattern_.find('}', open + 1);
    if (close == std::string::npos) break;
    out.append(pattern_, pos, open - pos);
    // The name is the text between a '{' and the next '}', so "{a{b}" looks up the name "a{b".
    const std::string name = pattern_.substr(open + 1, close - open - 1);
    const std::string* value = nullptr;
    for (const auto& arg : args_) {
      // No break, so the last match wins; Arg keeps names unique anyway.
      if (arg.first == name) value = &arg.second;
    }
    if (value) {
      out += *value;
    } else {
      // An unknown name is kept with its braces. For example, "Hi {name}, {x}" with name set to
      // Ann gives "Hi Ann, {x}".
      out.append(pattern_, open, close - open + 1);
    }
    pos = close + 1;
  }
  out.append(pattern_, pos, std::string::npos);
  return out;
}

}  // namespace framework
