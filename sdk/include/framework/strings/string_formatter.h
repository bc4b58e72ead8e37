// The host's formatter of localized texts with named arguments: each
// "{name}" of the pattern becomes the argument's value.
#ifndef FRAMEWORK_STRINGS_STRING_FORMATTER_H_
#define FRAMEWORK_STRINGS_STRING_FORMATTER_H_

#include <string>
#include <utility>
#include <vector>

namespace framework {

class StringFormatter {
 public:
  explicit StringFormatter(std::string pattern);

  // A later argument of the same name replaces the earlier one.
  StringFormatter& Arg(const std::string& name, const std::string& value);
  // The pattern with every named argument put in; a placeholder without an
  // argument stays as it is.
  std::string Str() const;

 private:
  std::string pattern_;
  std::vector<std::pair<std::string, std::string>> args_;
};

}  // namespace framework

#endif  // FRAMEWORK_STRINGS_STRING_FORMATTER_H_
