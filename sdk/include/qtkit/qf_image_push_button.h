// The kit's button drawn as a picture per state (normal, hovered, pressed)
// instead of a bevel.
#ifndef QTKIT_QF_IMAGE_PUSH_BUTTON_H_
#define QTKIT_QF_IMAGE_PUSH_BUTTON_H_

#include <QPixmap>
#include <QSize>
#include <QString>

#include "qtkit/qf_push_button.h"

class QPaintEvent;

class QFImagePushButton : public QFPushButton {
 public:
  explicit QFImagePushButton(QWidget* parent = nullptr);
  ~QFImagePushButton() override;

  // Each picture comes from a local file or a ":/" or "qrc:" resource.
  // stretch: drawn over the whole button. Otherwise drawn centred at size,
  // or, with size (-1, -1), fitted into the button keeping its proportions.
  // False when the picture cannot be read; the state then has no picture.
  bool SetNoneStateImageRes(const QString& path, bool stretch,
                            const QSize& size);
  // Hover and pressed fall back to the normal picture when they have none.
  bool SetHoverStateImageRes(const QString& path, bool stretch,
                             const QSize& size);
  bool SetPressedStateImageRes(const QString& path, bool stretch,
                               const QSize& size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct StateImage {
    QPixmap pixmap;
    bool stretch = false;
    QSize size;
  };
  bool SetStateImage(StateImage* state, const QString& path, bool stretch,
                     const QSize& size);

  StateImage none_;
  StateImage hover_;
  StateImage pressed_;
};

#endif  // QTKIT_QF_IMAGE_PUSH_BUTTON_H_
