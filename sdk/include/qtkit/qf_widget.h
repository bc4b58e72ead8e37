// The kit's plain container: a widget that paints the background its style
// sheet gives it.
#ifndef QTKIT_QF_WIDGET_H_
#define QTKIT_QF_WIDGET_H_

#include <QWidget>

class QFWidget : public QWidget {
 public:
  explicit QFWidget(QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::WindowFlags());
  ~QFWidget() override;
};

#endif  // QTKIT_QF_WIDGET_H_
