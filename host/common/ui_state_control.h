// Stand-in host controls over the client's UI state that
// zorvan_common::utils answers (zorvan_common/utils/ui_utils.h). A fresh
// process has the light theme (1), the regular main style (0), a home page
// that is neither version 4 nor declarative. Setting a value fires nothing:
// a theme change event is the theme model's, sent separately. UI thread only.
#ifndef HOST_COMMON_UI_STATE_CONTROL_H_
#define HOST_COMMON_UI_STATE_CONTROL_H_

namespace host {
namespace ui_state {

inline constexpr int kThemeLight = 1;
inline constexpr int kThemeDark = 2;

// Any number the client may report: 1 and 2 are its light and dark
// themes, and each surface reads another number as its own rule says
// (the banner is dark only at 2, the waiting room light only at 1).
void SetAppThemeType(int theme);
void SetMainUIStyle(int style);
void SetHomePageUIVersion4(bool version4);
void SetKlHomePage(bool kl_home_page);

// All of the above back to a fresh process's state.
void Reset();

}  // namespace ui_state
}  // namespace host

#endif  // HOST_COMMON_UI_STATE_CONTROL_H_
