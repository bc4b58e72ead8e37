// Stand-in host controls over the client's UI state that
// zorvan_common::utils answers (zorvan_common/utils/ui_utils.h). A fresh
// process has the light theme (1), the regular main style (0), a home page
// that is neither version 4 nor declarative. Setting a value fires nothing:
// a theme change event is the theme model's, sent separately. UI thread only.
#ifndef HOST_COMMON_UI_STATE_CONTROL_H_
#define HOST_COMMON_UI_STATE_CONTROL_H_

#include <string>

namespace host {
namespace ui_state {

inline constexpr int kThemeLight = 1;
inline constexpr int kThemeDark = 2;

// Only 1 (light) and 2 (dark) are themes of the client: any other value is
// refused, the theme stays, and the answer says why. Empty on success.
std::string SetAppThemeType(int theme);
void SetMainUIStyle(int style);
void SetHomePageUIVersion4(bool version4);
void SetKlHomePage(bool kl_home_page);

// All of the above back to a fresh process's state.
void Reset();

}  // namespace ui_state
}  // namespace host

#endif  // HOST_COMMON_UI_STATE_CONTROL_H_
