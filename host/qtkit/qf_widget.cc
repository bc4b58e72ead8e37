#include "qtkit/qf_widget.h"

QFWidget::QFWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  // A plain QWidget ignores the background its style sheet gives it.
  setAttribute(Qt::WA_StyledBackground, true);
}

QFWidget::~QFWidget() = default;
