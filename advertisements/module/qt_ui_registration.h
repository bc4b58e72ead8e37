// The module's Qt UI part: its resources and the host's load and unload
// callbacks.
#ifndef ADVERTISEMENTS_MODULE_QT_UI_REGISTRATION_H_
#define ADVERTISEMENTS_MODULE_QT_UI_REGISTRATION_H_

namespace advertisements {

void RegisterQtUiModule();

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_QT_UI_REGISTRATION_H_
