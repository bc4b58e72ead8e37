// A source location the host records with subscriptions, timers and tasks.
#ifndef BASE_LOCATION_H_
#define BASE_LOCATION_H_

#include <string>

namespace base {

class Location {
 public:
  Location() : line_(0) {}
  Location(const std::string& file_name, int line)
      : file_name_(file_name), line_(line) {}

  const std::string& file_name() const { return file_name_; }
  const std::string& function_name() const { return function_name_; }
  int line() const { return line_; }

 private:
  std::string file_name_;
  std::string function_name_;
  int line_;
};

}  // namespace base

#endif  // BASE_LOCATION_H_
