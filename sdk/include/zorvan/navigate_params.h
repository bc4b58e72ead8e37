// Navigation options of the in-client web browser.
#ifndef ZORVAN_NAVIGATE_PARAMS_H_
#define ZORVAN_NAVIGATE_PARAMS_H_

#include <string>

namespace zorvan {

struct NavigateParams {
  bool replace = false;
  int open_mode = 0;
  int window_count = 1;
  int width = 0;
  int height = 0;
  std::string title;
  std::string target;
  // Who asked for the navigation; the only field the module sets.
  std::string source;
};

}  // namespace zorvan

#endif  // ZORVAN_NAVIGATE_PARAMS_H_
