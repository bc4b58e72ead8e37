// The easter egg drawn over the meeting window: a toast that collapses into
// a pendant. The view draws what its view model publishes and reports its
// clicks and the end of its animations; it decides nothing about the egg's
// course.
#ifndef ADVERTISEMENTS_EASTER_EGG_ADVERTISEMENTS_EASTER_EGG_EXTENSION_VIEW_H_
#define ADVERTISEMENTS_EASTER_EGG_ADVERTISEMENTS_EASTER_EGG_EXTENSION_VIEW_H_

#include <cstdint>

#include <QAbstractAnimation>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "base/variant/variant.h"
#include "qtkit/app_qt_view.h"

class QFAnimationLabel;
class QFImagePushButton;
class QFLabel;
class QFWidget;

namespace QtView {

class AdvertisementsEasterEggExtensionView : public AppQTView {
 public:
  AdvertisementsEasterEggExtensionView();
  ~AdvertisementsEasterEggExtensionView() override;

  void OnDeactivate() override;
  void OnDispose() override;
  void OnViewModelBoundEx(framework::StatefulViewModel* view_model) override;
  void OnActivate() override;
  QWidget* CreateFrame(QWidget* parent, base::variant::Variant* params) override;

 private:
  using Variant = base::variant::Variant;

  // Widget tree and layout.
  void SetFrameVisible(bool visible);
  void InitView();
  void InitAdEasterPanel();
  void InitAdComponents();
  void InitAdBubble();
  void InitAdBubbleContentText();
  void InitAdBubbleLinkText();
  void InitAdBubbleCouponButton();
  void InitAdLogoText();
  void InitAdBubbleCloseButton();
  void ResetWidgetPosition();
  void UpdateLinkTextColor(const QString& color);
  void UpdateContentTextColor(const QString& color);
  void UpdateAdLogoTextStyle(const QString& color);
  void AdjustWidgetLayout();

  // What the view model publishes.
  void OnHandleEasterEggToastInfo(const Variant* data);
  void OnHandleEasterEggPendantInfo(const Variant* data);
  void OnHandleHideEasterEgg(const Variant* data);
  void ShowToastPicture(const QString& path, int format);

  // Bindings, animations and clicks.
  void OnToastInfoPropChanged(const Variant* value, const Variant* old_value);
  void OnPendantInfoPropChanged(const Variant* value, const Variant* old_value);
  void OnHidePropChanged(const Variant* value, const Variant* old_value);
  // False, with its log line, when a value must not reach the handlers: the
  // view is released, the value only replays what a view bound earlier was
  // given, or there is no widget tree to draw it in.
  bool AcceptsValue(const char* what) const;
  void PlayToastShowAnimation(const QString& path, int format);
  // Brings a running toast entry to its end values at once, so that its end
  // is reported and its fades cleared before anything else happens.
  void EndToastEntry();
  // Ends a running toast entry at once without reporting its end.
  void DropToastEntry();
  void ClearGraphicsEffects();
  void PlayPendantShowAnimation();
  // Reports the end only while `group` is still the egg's entry.
  void OnToastAnimationFinished(const QAbstractAnimation* group);
  void OnPendantAnimationFinished();
  void OnBubbleSizeChanged(const QVariant& value);
  void HandleVMActionAnimationDidEnd();
  void OnContentBtnClick();
  void OnApngImageButtonUp();
  void OnAdCloseBtnClick();
  void OnLinkLabelClicked(QWidget* sender, const Variant* data);
  void OnImageLabelClicked(QWidget* sender, const Variant* data);
  void OnCloseButtonClicked(QWidget* sender, const Variant* data);
  // Stops the picture's movie, whatever picture the label shows now.
  void StopPictureMovie();
  // Sends {"type": type} to the bound view model; dropped without one and
  // once the view is disposed.
  void SendAction(int action, int32_t type);

  // The widgets live in the frame, which the host's container owns; they
  // are only reached while they exist.
  QPointer<QWidget> frame_;
  QPointer<QFWidget> bubble_container_;
  QPointer<QFWidget> bubble_body_;
  QPointer<QFImagePushButton> close_button_;
  QPointer<QFLabel> content_label_;
  QPointer<QFLabel> link_label_;
  QPointer<QFAnimationLabel> image_label_;
  QPointer<QFLabel> logo_label_;
  // The toast's entry group, while it is the entry of the egg on screen; it
  // deletes itself once stopped.
  QPointer<QAbstractAnimation> toast_entry_;
  // 1 toast, 2 pendant.
  int32_t ui_type_ = 1;
  // Set while the view binds its properties: a value the framework hands
  // over then was published before this view existed.
  bool binding_ = false;
};

}  // namespace QtView

#endif  // ADVERTISEMENTS_EASTER_EGG_ADVERTISEMENTS_EASTER_EGG_EXTENSION_VIEW_H_
