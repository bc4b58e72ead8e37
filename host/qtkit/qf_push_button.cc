/*
 * A push button that runs its registered click callback, passing itself, each time clicked is
 * emitted; registering again replaces the callback.
 */
#include "qtkit/qf_push_button.h"

#include <utility>

QFPushButton::QFPushButton(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, [this] { click_.Run(this); });
}

QFPushButton::~QFPushButton() = default;

void QFPushButton::RegisterClickCallback(QFClickCallback callback,
                                         QObject* context) {
  click_.Set(std::move(callback), context);
}
