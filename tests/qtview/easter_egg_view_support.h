// The easter egg's Qt view as the host holds it: made by the module's view
// factory, built into a container widget, bound to a view model whose
// properties the test publishes and whose actions the host records, with
// the animations on a manual clock.
#ifndef TESTS_QTVIEW_EASTER_EGG_VIEW_SUPPORT_H_
#define TESTS_QTVIEW_EASTER_EGG_VIEW_SUPPORT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QList>
#include <QMovie>
#include <QPoint>
#include <QWidget>

#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"
#include "advertisements/module/qt_ui_registration.h"
#include "base/variant/variant.h"
#include "framework/view_model/view_model.h"
#include "host/framework/view_model_control.h"
#include "host/qtkit/animation_clock.h"
#include "host/qtkit/widget_kit_control.h"
#include "host/testing/fake_host.h"
#include "qtkit/app_base_qt_view.h"
#include "qtkit/app_base_ui_view.h"
#include "qtkit/qf_animation_label.h"
#include "qtkit/qf_image_push_button.h"
#include "qtkit/qf_label.h"
#include "qtkit/qf_widget.h"
#include "qtkit/zv_qt_ui_util.h"
#include "tests/qtview/kit_test_support.h"

namespace egg_view_test {

using base::variant::Variant;

inline constexpr char kFrameName[] = "AdEasterPanel";

struct Action {
  int id;
  // The payload's "type"; -1 without one.
  int32_t type;
  // Whether the egg's frame was on screen when the action arrived.
  bool frame_visible;
};

inline Variant Map(std::initializer_list<std::pair<const char*, Variant>> items) {
  Variant map = Variant::EmptyMap();
  for (const auto& [key, value] : items) map.Set(key, value);
  return map;
}

// A toast value as the business model publishes it.
inline Variant ToastData(const std::string& content = "Collect your coupon",
                         const std::string& link = "Open") {
  return Map({{"content", content},
              {"content_color", "#333333"},
              {"link_text", link},
              {"link_text_color", "#FF6600"},
              {"background_color", "#FFF4E0"},
              {"animation_img_path", ""},
              {"animation_img_fmt", 0},
              {"adv_logo_text", "AD"},
              {"adv_logo_text_color", "#FF0000FF"}});
}

class EggView {
 public:
  EggView() {
    // The module's pictures, as its activation maps them for this host.
    EXPECT_TRUE(ZVQtUiUtil::LoadQtModuleResource(host::testing::kModuleQtResourcePath, ""));
    view_model_ = std::make_shared<framework::StatefulViewModel>();
    serial_ = host::ViewModelSerial(view_model_.get());
    observer_ = host::AddViewModelObserver([this](const host::ViewModelOutput& out) {
      if (out.kind != host::ViewModelOutput::Kind::kAction || out.serial != serial_)
        return;
      const int32_t type =
          out.has_value && out.value.IsMap() && out.value.Has("type")
              ? out.value.GetInt32("type", -1)
              : -1;
      actions.push_back({out.id, type, frame() && frame()->isVisible()});
    });
    container_ = std::make_unique<QWidget>();
    container_->setObjectName("contribution:extension:advertisements.easter_egg");
    container_->resize(720, 120);
    container_->show();
    view_ = advertisements::MakeEasterEggExtensionView();
  }
  EggView(const EggView&) = delete;
  EggView& operator=(const EggView&) = delete;
  ~EggView() {
    host::RemoveViewModelObserver(observer_);
    TakeDown();
  }

  // Build (which makes the frame) and bind, in the host's order.
  void Show() {
    Build();
    Bind();
  }
  void Build() {
    ASSERT_TRUE(ui()->Build({}, container_.get(), nullptr, /*activate=*/true));
  }
  void Bind() {
    view_->AttachViewModel(std::shared_ptr<framework::StatefulViewModel>(view_model_));
  }
  // The host's hiding: dispose, destroy the frame, drop the view.
  void TakeDown() {
    if (!view_) return;
    view_->Dispose();
    view_->DestroyFrame();
    view_.reset();
  }

  void Toast(const Variant& data) {
    view_model_->SetPropValue(advertisements::kPropEasterEggToastInfo, data);
  }
  void Pendant(const Variant& data) {
    view_model_->SetPropValue(advertisements::kPropEasterEggPendantInfo, data);
  }
  void HideValue() { view_model_->SetPropValue(advertisements::kPropHideEasterEgg, Variant()); }
  void Advance(int64_t ms) { clock_.Advance(ms); }
  // Deletes what was handed to deleteLater, as the event loop would.
  static void DeleteLaterNow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A left click at point in the frame's coordinates, as the host's runner
  // clicks: the topmost widget there gets it. False when nothing is there.
  bool ClickAt(const QPoint& point) {
    QPoint local;
    QWidget* target = host::qtkit::FindWidgetAt(kFrameName, point, &local);
    return target && host::qtkit::ClickWidgetAt(target, local);
  }
  bool ClickCentreOf(QWidget* widget) {
    if (!widget || !frame()) return false;
    return ClickAt(widget->mapTo(frame(), widget->rect().center()));
  }

  AppBaseUIView<QWidget>* ui() const { return view_ ? view_->AsUIView() : nullptr; }
  AppBaseQTView* qt_view() const { return static_cast<AppBaseQTView*>(ui()); }
  std::shared_ptr<AppBaseView>& view() { return view_; }
  framework::StatefulViewModel* view_model() const { return view_model_.get(); }
  QWidget* container() const { return container_.get(); }
  host::testing::FakeHost& host() { return fake_; }

  // The egg's widgets, read from the frame's tree as the host's inspector
  // would: the frame's direct children in their stacking order.
  QWidget* frame() const { return ui() ? ui()->frame() : nullptr; }
  QFWidget* bubble() const { return Direct<QFWidget>(); }
  QFWidget* body() const {
    if (!bubble()) return nullptr;
    for (QObject* child : bubble()->children()) {
      if (auto* widget = dynamic_cast<QFWidget*>(child)) return widget;
    }
    return nullptr;
  }
  QFLabel* content() const { return BodyLabel(0); }
  QFLabel* link() const { return BodyLabel(1); }
  QFAnimationLabel* picture() const { return Direct<QFAnimationLabel>(); }
  QFLabel* logo() const {
    if (!frame()) return nullptr;
    for (QObject* child : frame()->children()) {
      auto* label = dynamic_cast<QFLabel*>(child);
      if (label && !dynamic_cast<QFAnimationLabel*>(child)) return label;
    }
    return nullptr;
  }
  QFImagePushButton* close() const { return Direct<QFImagePushButton>(); }

  static double Opacity(QWidget* widget) {
    auto* effect = widget ? dynamic_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : -1.0;
  }
  // The frame's colour at point, as painted now.
  QColor PixelAt(const QPoint& point) const {
    const QImage image = frame()->grab().toImage();
    return image.pixelColor(point);
  }

  std::vector<Action> actions;

 private:
  template <class W>
  W* Direct() const {
    if (!frame()) return nullptr;
    for (QObject* child : frame()->children()) {
      if (W* widget = dynamic_cast<W*>(child)) return widget;
    }
    return nullptr;
  }
  QFLabel* BodyLabel(int index) const {
    if (!body()) return nullptr;
    int seen = 0;
    for (QObject* child : body()->children()) {
      auto* label = dynamic_cast<QFLabel*>(child);
      if (label && seen++ == index) return label;
    }
    return nullptr;
  }

  host::testing::FakeHost fake_;
  host::qtkit::ManualAnimationClock clock_;
  std::shared_ptr<framework::StatefulViewModel> view_model_;
  int serial_ = 0;
  int observer_ = 0;
  std::unique_ptr<QWidget> container_;
  std::shared_ptr<AppBaseView> view_;
};

}  // namespace egg_view_test

#endif  // TESTS_QTVIEW_EASTER_EGG_VIEW_SUPPORT_H_
