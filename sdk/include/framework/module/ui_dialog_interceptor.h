// A host interface with two dialog hooks that a model may implement.
#ifndef FRAMEWORK_MODULE_UI_DIALOG_INTERCEPTOR_H_
#define FRAMEWORK_MODULE_UI_DIALOG_INTERCEPTOR_H_

namespace framework {
namespace module {

class IUIDialogInterceptor {
 public:
  IUIDialogInterceptor() = default;
  virtual ~IUIDialogInterceptor() = default;
  virtual void OnDialogInterceptA(void* dialog) = 0;
  virtual void OnDialogInterceptB(void* dialog) = 0;
};

}  // namespace module
}  // namespace framework

#endif  // FRAMEWORK_MODULE_UI_DIALOG_INTERCEPTOR_H_
