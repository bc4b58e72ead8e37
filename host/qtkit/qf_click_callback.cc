#include "qtkit/qf_click_callback.h"

#include <utility>

void QFClickSlot::Set(QFClickCallback callback, QObject* context) {
  callback_ = std::move(callback);
  context_ = context;
  has_context_ = context != nullptr;
}

bool QFClickSlot::armed() const {
  return callback_ && (!has_context_ || context_);
}

void QFClickSlot::Run(QWidget* sender) const {
  if (!armed()) return;
  // The callback may delete the widget that holds this slot.
  const QFClickCallback callback = callback_;
  callback(sender, nullptr);
}
