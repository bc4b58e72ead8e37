/*
 * A QLabel that shows its text as plain text, never as markup.
 */
#include "qtkit/qf_plain_label.h"

QFPlainLabel::QFPlainLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags) {
  setTextFormat(Qt::PlainText);
}

QFPlainLabel::~QFPlainLabel() = default;
