// The kit's label for fixed texts: plain text only, not clickable.
#ifndef QTKIT_QF_PLAIN_LABEL_H_
#define QTKIT_QF_PLAIN_LABEL_H_

#include <QLabel>

class QFPlainLabel : public QLabel {
 public:
  explicit QFPlainLabel(QWidget* parent = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags());
  ~QFPlainLabel() override;
};

#endif  // QTKIT_QF_PLAIN_LABEL_H_
