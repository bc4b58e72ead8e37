// The widget kit's observer lists, shared by its pieces.
#ifndef HOST_QTKIT_WIDGET_KIT_OBSERVERS_H_
#define HOST_QTKIT_WIDGET_KIT_OBSERVERS_H_

#include <QWidget>

#include "host/qtkit/observer_list.h"
#include "host/qtkit/widget_kit_control.h"

namespace host {
namespace qtkit {

ObserverList<QWidget*>& UiMonitorObservers();
ObserverList<ImageLoad>& ImageLoadObservers();

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_WIDGET_KIT_OBSERVERS_H_
