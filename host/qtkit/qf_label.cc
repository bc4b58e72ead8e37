#include "qtkit/qf_label.h"

#include <utility>

#include <QMouseEvent>
#include <QPointer>

QFLabel::QFLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags) {
  // Texts come from outside: markup is shown, never interpreted.
  setTextFormat(Qt::PlainText);
}

QFLabel::~QFLabel() = default;

void QFLabel::SetTextAlignment(Qt::Alignment alignment) {
  setAlignment(alignment);
}

void QFLabel::RegisterClickCallback(QFClickCallback callback,
                                    QObject* context) {
  click_.Set(std::move(callback), context);
}

void QFLabel::mousePressEvent(QMouseEvent* event) {
  if (!click_.armed() || event->button() != Qt::LeftButton) {
    QLabel::mousePressEvent(event);
    return;
  }
  pressed_ = true;
  event->accept();
}

void QFLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) {
    QLabel::mouseReleaseEvent(event);
    return;
  }
  pressed_ = false;
  event->accept();
  if (rect().contains(event->pos())) click_.Run(this);
}
