// The Qt view base the module's views derive from.
#ifndef QTKIT_APP_QT_VIEW_H_
#define QTKIT_APP_QT_VIEW_H_

#include <cstdint>
#include <memory>

#include <QEvent>

#include "qtkit/app_base_qt_view.h"

class AppQTView : public AppBaseQTView {
 public:
  AppQTView() = default;
  ~AppQTView() override = default;

  // Also runs the widget view's binding, so that OnViewModelBoundEx runs.
  void OnViewModelBound(framework::StatefulViewModel* view_model) override;
  void OnFrameCreated(QWidget* frame) override;
  void OnFrameDestoryed(QWidget* frame) override;
  virtual void OnViewBuildToast(const Variant* data);
  virtual QWidget* GetAlertBindView();
  virtual QWidget* GetToastTargetWin();
  // The default filter that overrides call last; it filters nothing.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Kept for the host kit's toast and window bookkeeping.
  int32_t toast_count_ = 0;
  std::shared_ptr<Variant> last_toast_;
  [[maybe_unused]] bool flags_[9] = {};
  [[maybe_unused]] uint64_t toast_window_id_ = 0;
};

#endif  // QTKIT_APP_QT_VIEW_H_
