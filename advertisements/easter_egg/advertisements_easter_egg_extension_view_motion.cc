// The easter egg view over time: its bindings, the toast and collapse
// animations, the clicks and the lifecycle.
#include <memory>
#include <string>

#include <QAbstractAnimation>
#include <QGraphicsOpacityEffect>
#include <QMovie>
#include <QParallelAnimationGroup>
#include <QPoint>
#include <QPropertyAnimation>
#include <QSize>
#include <QVariant>

#include "advertisements/easter_egg/advertisements_easter_egg_extension_view.h"
#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"
#include "advertisements/module/log_writer.h"
#include "qtkit/qf_animation_label.h"
#include "qtkit/qf_image_push_button.h"
#include "qtkit/qf_label.h"
#include "qtkit/qf_widget.h"

namespace QtView {
namespace {

constexpr int kFadeMs = 500;
constexpr int kBubbleMs = 500;
constexpr int kSlideMs = 400;
// The bubble is a circle of its own height at the start of the toast and
// vanishes once the collapse makes it narrower than that.
constexpr int kBubbleRound = 36;
constexpr int kPictureGap = 16;
constexpr int kLogoGap = 32;

constexpr int kHotspotLink = 1;
constexpr int kHotspotToastPicture = 2;
constexpr int kHotspotPendantPicture = 3;

QPropertyAnimation* Animate(QObject* target, const char* property, int ms,
                            const QVariant& from, const QVariant& to) {
  auto* animation = new QPropertyAnimation(target, property);
  animation->setDuration(ms);
  animation->setStartValue(from);
  animation->setEndValue(to);
  return animation;
}

// A new opacity effect on the label, fully opaque, replacing the one it had.
QGraphicsOpacityEffect* InstallOpacity(QWidget* label) {
  auto* effect = new QGraphicsOpacityEffect(label);
  effect->setOpacity(1.0);
  label->setGraphicsEffect(effect);
  return effect;
}

}  // namespace

void AdvertisementsEasterEggExtensionView::OnActivate() {
  AppBaseView::OnActivate();
}

void AdvertisementsEasterEggExtensionView::OnDeactivate() {
  AppBaseView::OnDeactivate();
}

void AdvertisementsEasterEggExtensionView::OnDispose() {
  AppBaseView::OnDispose();
}

void AdvertisementsEasterEggExtensionView::OnViewModelBoundEx(
    framework::StatefulViewModel* view_model) {
  if (!view_model) return;
  // The view model may outlive a view the host owns: a value for a view
  // that is gone reaches nothing.
  std::weak_ptr<AppBaseView> weak = weak_from_this();
  const bool guarded = !weak.expired();
  auto bind = [&](int prop, void (AdvertisementsEasterEggExtensionView::*
                                     handler)(const Variant*, const Variant*)) {
    view_model->BindProp(
        prop,
        [this, weak, guarded, handler](const Variant* value,
                                       const Variant* old_value) {
          if (guarded && weak.expired()) {
            ADV_LOG(1) << "self is released";
            return;
          }
          (this->*handler)(value, old_value);
        },
        false);
  };
  binding_ = true;
  bind(advertisements::kPropEasterEggToastInfo,
       &AdvertisementsEasterEggExtensionView::OnToastInfoPropChanged);
  bind(advertisements::kPropEasterEggPendantInfo,
       &AdvertisementsEasterEggExtensionView::OnPendantInfoPropChanged);
  bind(advertisements::kPropHideEasterEgg,
       &AdvertisementsEasterEggExtensionView::OnHidePropChanged);
  binding_ = false;
}

bool AdvertisementsEasterEggExtensionView::AcceptsValue(
    const char* what) const {
  if (has_lifecycle_detector() && !lifecycle_detector()) {
    ADV_LOG(1) << "self is released";
    return false;
  }
  if (binding_) {
    // An egg that belongs to an earlier view (one since hidden, or a
    // meeting since left) is not shown again by a new one.
    ADV_LOG(6) << "egg view bound, earlier " << what << " not shown";
    return false;
  }
  if (!frame_) {
    ADV_LOG(3) << "egg view has no frame, " << what << " dropped";
    return false;
  }
  return true;
}

void AdvertisementsEasterEggExtensionView::OnToastInfoPropChanged(
    const Variant* value, const Variant*) {
  if (!AcceptsValue("toast")) return;
  OnHandleEasterEggToastInfo(value);
}

void AdvertisementsEasterEggExtensionView::OnPendantInfoPropChanged(
    const Variant* value, const Variant*) {
  if (!AcceptsValue("pendant")) return;
  OnHandleEasterEggPendantInfo(value);
}

void AdvertisementsEasterEggExtensionView::OnHidePropChanged(
    const Variant* value, const Variant*) {
  if (!AcceptsValue("hide")) return;
  OnHandleHideEasterEgg(value);
}

void AdvertisementsEasterEggExtensionView::PlayToastShowAnimation(
    const QString& path, int format) {
  ShowToastPicture(path, format);
  if (!image_label_ || !content_label_ || !link_label_ || !bubble_container_)
    return;
  auto* group = new QParallelAnimationGroup(static_cast<QObject*>(this));

  image_label_->setGraphicsEffect(new QGraphicsOpacityEffect(image_label_));
  group->addAnimation(
      Animate(image_label_->graphicsEffect(), "opacity", kFadeMs, 0.1, 1.0));
  group->addAnimation(
      Animate(InstallOpacity(content_label_), "opacity", kFadeMs, 0.0, 1.0));
  group->addAnimation(
      Animate(InstallOpacity(link_label_), "opacity", kFadeMs, 0.0, 1.0));
  const QSize full = bubble_container_->size();
  group->addAnimation(Animate(bubble_container_, "size", kBubbleMs,
                              QSize(kBubbleRound, full.height()), full));

  group->start(QAbstractAnimation::DeleteWhenStopped);
  group->setLoopCount(1);
  QObject::connect(group, &QAbstractAnimation::finished,
                   static_cast<QObject*>(this),
                   [this, group] { OnToastAnimationFinished(group); });
  toast_entry_ = group;
}

// Qt stops a group whose property (the bubble's size) a newer group takes
// over where it is, without its end. So before a click goes out or a new
// face is drawn, a running entry is brought to its end values: its end is
// reported, as the toast's, and its fades are cleared. The business model
// thus hears of the entry's end first (a hide it held for it is performed
// then), and a collapse starts from the whole bubble.
void AdvertisementsEasterEggExtensionView::EndToastEntry() {
  if (!toast_entry_ || toast_entry_->state() != QAbstractAnimation::Running)
    return;
  toast_entry_->setCurrentTime(toast_entry_->totalDuration());
}

// The egg is hidden (its meeting was left or joined) before its entry
// ended: that entry ends now, and its end is nobody's. Reported later, it
// would reach the business model as the end of the next egg's entry.
void AdvertisementsEasterEggExtensionView::DropToastEntry() {
  if (!toast_entry_ || toast_entry_->state() != QAbstractAnimation::Running)
    return;
  QAbstractAnimation* entry = toast_entry_;
  toast_entry_ = nullptr;
  entry->setCurrentTime(entry->totalDuration());
}

void AdvertisementsEasterEggExtensionView::OnToastAnimationFinished(
    const QAbstractAnimation* group) {
  if (group == toast_entry_) HandleVMActionAnimationDidEnd();
  ClearGraphicsEffects();
}

void AdvertisementsEasterEggExtensionView::ClearGraphicsEffects() {
  QWidget* labels[] = {image_label_, link_label_, content_label_};
  for (QWidget* label : labels) {
    if (label && label->graphicsEffect()) label->graphicsEffect()->deleteLater();
  }
}

void AdvertisementsEasterEggExtensionView::PlayPendantShowAnimation() {
  SetFrameVisible(true);
  if (!bubble_container_ || !content_label_ || !link_label_ || !image_label_ ||
      !logo_label_)
    return;
  const QPoint bubble_pos = bubble_container_->pos();
  const QSize bubble_size = bubble_container_->size();
  const int right = bubble_pos.x() + bubble_size.width();
  const int picture_width = image_label_->width();

  auto* slide = Animate(bubble_container_, "pos", kBubbleMs, bubble_pos,
                        QPoint(right, bubble_pos.y()));
  auto* shrink = Animate(bubble_container_, "size", kBubbleMs, bubble_size,
                         QSize(0, bubble_size.height()));
  QObject::connect(shrink, &QVariantAnimation::valueChanged,
                   static_cast<QObject*>(this),
                   [this](const QVariant& value) { OnBubbleSizeChanged(value); });
  auto* content_fade =
      Animate(InstallOpacity(content_label_), "opacity", kFadeMs, 1.0, 0.0);
  auto* link_fade =
      Animate(InstallOpacity(link_label_), "opacity", kFadeMs, 1.0, 0.0);
  const QPoint picture_pos = image_label_->pos();
  auto* picture_slide =
      Animate(image_label_, "pos", kSlideMs, picture_pos,
              QPoint(right - picture_width - kPictureGap, picture_pos.y()));
  const QPoint logo_pos = logo_label_->pos();
  auto* logo_slide = Animate(logo_label_, "pos", kSlideMs, logo_pos,
                             QPoint(right - picture_width - kLogoGap, logo_pos.y()));

  auto* group = new QParallelAnimationGroup(static_cast<QObject*>(this));
  group->addAnimation(link_fade);
  group->addAnimation(content_fade);
  group->addAnimation(slide);
  group->addAnimation(shrink);
  group->addAnimation(picture_slide);
  group->addAnimation(logo_slide);
  group->start(QAbstractAnimation::DeleteWhenStopped);
  group->setLoopCount(1);
  QObject::connect(group, &QAbstractAnimation::finished,
                   static_cast<QObject*>(this),
                   [this] { OnPendantAnimationFinished(); });
}

void AdvertisementsEasterEggExtensionView::OnPendantAnimationFinished() {
  HandleVMActionAnimationDidEnd();
}

void AdvertisementsEasterEggExtensionView::OnBubbleSizeChanged(
    const QVariant& value) {
  if (bubble_container_ && value.toSize().width() < kBubbleRound)
    bubble_container_->hide();
}

void AdvertisementsEasterEggExtensionView::HandleVMActionAnimationDidEnd() {
  ADV_LOG(6) << "adv toast show animation end";
  SendAction(advertisements::kActionAnimationDidEnd, ui_type_);
}

void AdvertisementsEasterEggExtensionView::OnContentBtnClick() {
  EndToastEntry();
  ADV_LOG(6) << "click to collect coupons";
  SendAction(advertisements::kActionOpenAdvertisements, kHotspotLink);
}

void AdvertisementsEasterEggExtensionView::OnApngImageButtonUp() {
  EndToastEntry();
  int32_t hotspot = kHotspotToastPicture;
  if (ui_type_ == 2) {
    ADV_LOG(6) << "pendant image click";
    hotspot = kHotspotPendantPicture;
  } else {
    ADV_LOG(6) << "toast image click";
  }
  SendAction(advertisements::kActionOpenAdvertisements, hotspot);
}

void AdvertisementsEasterEggExtensionView::OnAdCloseBtnClick() {
  ADV_LOG(6) << "click close button: " << ui_type_;
  SendAction(advertisements::kActionClickClose, ui_type_);
}

void AdvertisementsEasterEggExtensionView::OnLinkLabelClicked(QWidget*,
                                                              const Variant*) {
  OnContentBtnClick();
}

void AdvertisementsEasterEggExtensionView::OnImageLabelClicked(QWidget*,
                                                               const Variant*) {
  OnApngImageButtonUp();
}

void AdvertisementsEasterEggExtensionView::OnCloseButtonClicked(
    QWidget*, const Variant*) {
  SetFrameVisible(false);
  StopPictureMovie();
  OnAdCloseBtnClick();
}

// A movie left playing on a hidden frame would decode its frames unseen
// until the view goes; a later toast starts its own. The still picture of a
// pendant leaves the toast's movie playing until its next frame, so it is
// stopped here too. The animation groups run on.
void AdvertisementsEasterEggExtensionView::StopPictureMovie() {
  if (image_label_) image_label_->stopAnimation();
}

void AdvertisementsEasterEggExtensionView::SendAction(int action,
                                                      int32_t type) {
  framework::StatefulViewModel* model = view_model();
  if (!model) return;
  // A disposed view has said goodbye to its view model: a late click or the
  // end of an animation still running is not reported any more.
  if (Disposed()) {
    ADV_LOG(6) << "egg view disposed, action " << action << " not sent";
    return;
  }
  Variant payload = Variant::EmptyMap();
  payload.Set("type", Variant(type));
  model->Handle(action, &payload);
}

}  // namespace QtView
