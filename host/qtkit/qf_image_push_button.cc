/*
 * A flat push button that draws one of three state pictures. It shows the pressed picture while
 * held down, the hover picture while under the mouse, and otherwise the normal one; an unset
 * pressed or hover picture falls back to the normal one. With no picture set at all, it paints as
 * a plain QFPushButton.
 */
#include "qtkit/qf_image_push_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "qtkit/zv_qt_ui_util.h"

QFImagePushButton::QFImagePushButton(QWidget* parent) : QFPushButton(parent) {
  setFlat(true);
  // Lets Qt track entering and leaving, which is what selects the hover picture.
  setAttribute(Qt::WA_Hover, true);
}

QFImagePushButton::~QFImagePushButton() = default;

bool QFImagePushButton::SetNoneStateImageRes(const QString& path, bool stretch,
                                             const QSize& size) {
  return SetStateImage(&none_, path, stretch, size);
}

bool QFImagePushButton::SetHoverStateImageRes(const QString& path,
                                              bool stretch, const QSize& size) {
  return SetStateImage(&hover_, path, stretch, size);
}

bool QFImagePushButton::SetPressedStateImageRes(const QString& path,
                                                bool stretch,
                                                const QSize& size) {
  return SetStateImage(&pressed_, path, stretch, size);
}

bool QFImagePushButton::SetStateImage(StateImage* state, const QString& path,
                                      bool stretch, const QSize& size) {
  state->pixmap = ZVQtUiUtil::GetHdpiImage(this, path);
  state->stretch = stretch;
  state->size = size;
  update();
  // The state is replaced even when loading fails, so a bad path clears that picture.
  return !state->pixmap.isNull();
}

void QFImagePushButton::paintEvent(QPaintEvent* event) {
  const StateImage* state = &none_;
  if (isDown() && !pressed_.pixmap.isNull()) {
    state = &pressed_;
  } else if (underMouse() && !hover_.pixmap.isNull()) {
    state = &hover_;
  }
  // Here only the normal picture can be missing. When some other picture is set but this one is
  // not, nothing is drawn.
  if (state->pixmap.isNull()) {
    // Without a picture the button still draws what its style sheet gives.
    if (none_.pixmap.isNull() && hover_.pixmap.isNull() &&
        pressed_.pixmap.isNull()) {
      QFPushButton::paintEvent(event);
    }
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRect area = rect();
  if (state->stretch) {
    // A stretched picture fills the whole button and ignores its aspect ratio.
    painter.drawPixmap(area, state->pixmap);
    return;
  }
  QSize drawn = state->size;
  if (!drawn.isValid() || drawn.isEmpty()) {
    const qreal ratio = state->pixmap.devicePixelRatio();
    drawn = (QSizeF(state->pixmap.size()) / ratio).toSize();
    // Example: a 64x32 pixmap at ratio 2 is 32x16 logical; in a 100x20 button it scales to 40x20
    // and is centred.
    drawn.scale(area.size(), Qt::KeepAspectRatio);
  }
  QRect target(QPoint(0, 0), drawn);
  target.moveCenter(area.center());
  painter.drawPixmap(target, state->pixmap);
}

void QFImagePushButton::enterEvent(QEvent* event) {
  QFPushButton::enterEvent(event);
  update();
}

void QFImagePushButton::leaveEvent(QEvent* event) {
  QFPushButton::leaveEvent(event);
  update();
}
