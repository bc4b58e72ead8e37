// The kit's text label: plain text (markup is shown as it is written),
// aligned as asked, optionally clickable.
#ifndef QTKIT_QF_LABEL_H_
#define QTKIT_QF_LABEL_H_

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>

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

  // QLabel's hints; one line of plain text is measured once where QLabel
  // measures it three times with the same result.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Draws as QLabel does; a still picture scaled to the label is scaled
  // once per picture and size for every label of the process, not once per
  // label.
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TextHint {
    QString text;
    QFont font;
    int flags = 0;
    int margin = 0;
    int indent = 0;
    int frame_width = 0;
    QMargins contents_margins;
    QSize minimum;
    QSize hint;
    bool valid = false;
  };
  // Null when the label shows more than one line of plain text (or nothing)
  // and QLabel measures it itself.
  const QSize* SingleLineHint() const;

  mutable TextHint text_hint_;
  QFClickSlot click_;
  bool pressed_ = false;
};

#endif  // QTKIT_QF_LABEL_H_
