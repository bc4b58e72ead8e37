// How the kit's clickable widgets call back: once per click, with the
// clicked widget and a value that the kit does not fill (null).
#ifndef QTKIT_QF_CLICK_CALLBACK_H_
#define QTKIT_QF_CLICK_CALLBACK_H_

#include <functional>

#include <QObject>
#include <QPointer>

#include "base/variant/variant.h"

class QWidget;

using QFClickCallback =
    std::function<void(QWidget* sender, const base::variant::Variant* data)>;

// One registered click callback. With a context object it is called only
// while that object lives, so that a callback into a view ends with the view.
class QFClickSlot {
 public:
  QFClickSlot() = default;
  QFClickSlot(const QFClickSlot&) = delete;
  QFClickSlot& operator=(const QFClickSlot&) = delete;

  // Replaces the callback held before.
  void Set(QFClickCallback callback, QObject* context);
  bool armed() const;
  // Calls the callback unless its context is gone. The callback may delete
  // sender; nothing of the slot is used after the call.
  void Run(QWidget* sender) const;

 private:
  QFClickCallback callback_;
  QPointer<QObject> context_;
  bool has_context_ = false;
};

#endif  // QTKIT_QF_CLICK_CALLBACK_H_
