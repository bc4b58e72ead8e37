#include "advertisements/module/qt_ui_registration.h"

namespace advertisements {

// The Qt views come with the Qt UI part; until then there is nothing to
// register.
void RegisterQtUiModule() {}

}  // namespace advertisements
