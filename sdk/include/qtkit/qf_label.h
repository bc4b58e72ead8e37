// The kit's text label: plain text (markup is shown as it is written),
// aligned as asked, optionally clickable.
#ifndef QTKIT_QF_LABEL_H_
#define QTKIT_QF_LABEL_H_

#include <QLabel>

#include "qtkit/qf_click_callback.h"

class QMouseEvent;
class QPaintEvent;

class QFLabel : public QLabel {
 public:
  explicit QFLabel(QWidget* parent = nullptr,
                   Qt::WindowFlags flags = Qt::WindowFlags());
  ~QFLabel() override;

  void SetTextAlignment(Qt::Alignment alignment);
  // A click is a left press and a left release both inside the label. With
  // a context, the callback is called only while the context lives. A
  // second registration replaces the first.
  void RegisterClickCallback(QFClickCallback callback,
                             QObject* context = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Draws as QLabel does; a still picture scaled to the label is scaled
  // once per picture and size for every label of the process, not once per
  // label.
  void paintEvent(QPaintEvent* event) override;

 private:
  QFClickSlot click_;
  bool pressed_ = false;
};

#endif  // QTKIT_QF_LABEL_H_
