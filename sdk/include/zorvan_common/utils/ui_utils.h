// The client's UI state: theme, main window style and home page kind.
#ifndef ZORVAN_COMMON_UTILS_UI_UTILS_H_
#define ZORVAN_COMMON_UTILS_UI_UTILS_H_

namespace zorvan_common {
namespace utils {

// 1 light, 2 dark.
int GetAppThemeType();
// 1 is the wide style; 0 the regular one.
int GetMainUIStyle();
// True on version 4 of the home page UI.
bool IsHomePageUIVersion4();
// True when the home page is built with the declarative UI library.
bool IsKlHomePage();

}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_UI_UTILS_H_
