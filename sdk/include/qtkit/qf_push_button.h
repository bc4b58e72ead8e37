// The kit's push button with a click callback.
#ifndef QTKIT_QF_PUSH_BUTTON_H_
#define QTKIT_QF_PUSH_BUTTON_H_

#include <QPushButton>

#include "qtkit/qf_click_callback.h"

class QFPushButton : public QPushButton {
 public:
  explicit QFPushButton(QWidget* parent = nullptr);
  ~QFPushButton() override;

  // Called on every click Qt counts for the button (a release over it
  // after a press on it). With a context, only while the context lives. A
  // second registration replaces the first.
  void RegisterClickCallback(QFClickCallback callback,
                             QObject* context = nullptr);

 private:
  QFClickSlot click_;
};

#endif  // QTKIT_QF_PUSH_BUTTON_H_
