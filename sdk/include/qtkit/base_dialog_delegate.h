// What the host's dialogs ask of the view they belong to.
#ifndef QTKIT_BASE_DIALOG_DELEGATE_H_
#define QTKIT_BASE_DIALOG_DELEGATE_H_

#include <functional>
#include <utility>

#include <QByteArray>

class BaseDialogDelegate {
 public:
  BaseDialogDelegate() = default;
  BaseDialogDelegate(const BaseDialogDelegate&) = delete;
  BaseDialogDelegate& operator=(const BaseDialogDelegate&) = delete;
  // Runs the stored callback, when one is set.
  virtual ~BaseDialogDelegate() {
    if (destroy_callback_) destroy_callback_();
  }

  virtual bool OnNativeEvent(const QByteArray&, void*, long*) { return false; }

  void SetDestroyCallback(std::function<void()> callback) {
    destroy_callback_ = std::move(callback);
  }

 private:
  std::function<void()> destroy_callback_;
};

#endif  // QTKIT_BASE_DIALOG_DELEGATE_H_
