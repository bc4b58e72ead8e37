#include "qtkit/qss_setter.h"

QssSetter::QssSetter(QWidget* widget) : widget_(widget) {}
