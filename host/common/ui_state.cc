/*
 * Holds the host's UI-state settings in one heap record that is never freed: the host::ui_state
 * setters write its fields, and the zorvan_common::utils getters read them back. Reset assigns a
 * default-constructed record.
 */
#include "host/common/ui_state_control.h"
#include "zorvan_common/utils/ui_utils.h"

namespace host {
namespace ui_state {
namespace {

struct UiState {
  // These defaults are exactly what Reset restores.
  int theme = kThemeLight;
  int main_ui_style = 0;
  bool home_page_v4 = false;
  bool kl_home_page = false;
};

UiState& State() {
  static auto* state = new UiState();
  return *state;
}

}  // namespace

void SetAppThemeType(int theme) { State().theme = theme; }

void SetMainUIStyle(int style) { State().main_ui_style = style; }
void SetHomePageUIVersion4(bool version4) { State().home_page_v4 = version4; }
void SetKlHomePage(bool kl_home_page) { State().kl_home_page = kl_home_page; }

void Reset() { State() = UiState(); }

}  // namespace ui_state
}  // namespace host

namespace zorvan_common {
namespace utils {

int GetAppThemeType() { return host::ui_state::State().theme; }
int GetMainUIStyle() { return host::ui_state::State().main_ui_style; }
bool IsHomePageUIVersion4() { return host::ui_state::State().home_page_v4; }
bool IsKlHomePage() { return host::ui_state::State().kl_home_page; }

}  // namespace utils
}  // namespace zorvan_common
