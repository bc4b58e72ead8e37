// A widget view that is also a Qt object: the parent of its animations and
// the context of its connections, so that they end with the view.
#ifndef QTKIT_APP_BASE_QT_VIEW_H_
#define QTKIT_APP_BASE_QT_VIEW_H_

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "qtkit/app_base_ui_view.h"

class AppBaseQTView : public AppBaseUIView<QWidget>, public QObject {
 public:
  AppBaseQTView() = default;
  ~AppBaseQTView() override;

  void DestroyFrame() override;
  void SetVisible(bool visible) override;
  QWidget* frame() override;
  QWidget* parent_frame() override;
  bool IsNativeView() override;
  // Also installs the view as event filter on the frame it built.
  bool Create(QWidget* frame) override;

  virtual void ShowTips(const Variant* data);
  virtual void HideTips();
  virtual void UpdateTipsWidgetPos();
  virtual void DoMoveWidgetAnimation(QWidget* widget, const QPoint& to,
                                     int duration_ms);
  bool CaptureViewImage(Variant* out) override;
  bool AddCaptureToImage(Variant* out) override;

  bool has_lifecycle_detector() const { return has_lifecycle_detector_; }
  // The object whose end marks the view as released; null once it is gone.
  QObject* lifecycle_detector() const { return lifecycle_detector_; }
  // From now on the view counts as released when detector is destroyed.
  void SetLifecycleDetector(QObject* detector);

 private:
  bool tips_visible_ = false;
  QPointer<QWidget> frame_widget_;
  QPointer<QWidget> parent_frame_widget_;
  bool has_lifecycle_detector_ = false;
  QPointer<QObject> lifecycle_detector_;
};

#endif  // QTKIT_APP_BASE_QT_VIEW_H_
