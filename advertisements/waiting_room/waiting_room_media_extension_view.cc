/*
 * Draws the waiting-room advertisement in a 448 by 252 root: an image view for pictures and the
 * failure picture, a web view for video pages built on the first video update, a link button, a
 * corner pill with logo and close button, an error label, and a mask on top. It binds three
 * view-model properties (UI data, mask colour and media control) whose changes reach OnUpdateUI,
 * OnMaskColorChanged and OnMediaControlChanged, each dropped once alive_ is gone or before the
 * root exists. The web view reports its load outcome back through the media delegate calls, which
 * swap the visible widgets and send the shown action. Clicks become view-model actions; closing,
 * hidden updates and minimising the window send play-state messages to the page.
 */
#include "advertisements/waiting_room/waiting_room_media_extension_view.h"

#include <string>
#include <utility>

#include <QColor>
#include <QCursor>
#include <QHBoxLayout>
#include <QSizePolicy>
#include <QString>
#include <QVBoxLayout>

#include "advertisements/inmeeting_model/log_json_text.h"
#include "advertisements/module/drawn_text.h"
#include "advertisements/module/log_writer.h"
#include "advertisements/waiting_room/wait_room_ad_view_model.h"
#include "advertisements/waiting_room/waiting_room_ad_view.h"
#include "base/strings/number_text.h"
#include "framework/module/module_runtime.h"
#include "framework/module/module_service.h"
#include "qtkit/qf_image_push_button.h"
#include "qtkit/qf_plain_label.h"
#include "qtkit/qss_setter.h"
#include "qtkit/qt_image_view.h"
#include "qtkit/qt_string_utils.h"
#include "qtkit/qt_ui_monitor_helper.h"

namespace {

using advertisements::kActionAdvertisementShown;
using advertisements::kActionCheckAdvertisementInfo;
using advertisements::kActionCloseAdvertisement;
using base::variant::Variant;

// The same 448 by 252 size as the web view's container, so the video fills the area.
constexpr int kAreaWidth = 448;
constexpr int kAreaHeight = 252;
// The host's own view model of its image view.
constexpr int kImageViewModelType = 52;
constexpr int kImageDisplayMode = 4;

// Compared with the number read from the UI data's ad-type string: "1" plays a video page, "0"
// shows a picture.
constexpr int kAdTypeVideo = 1;
constexpr int kAdTypePicture = 0;

constexpr char kPlayStatePlugin[] = "UIPlugin";
// Sent to the page as the decimal string of the "state" field.
constexpr int kPlayStatePaused = 1;
constexpr int kPlayStatePlaying = 0;

constexpr char kCloseImage[] = ":/images/close_adv";
constexpr char kFailedImage[] = ":/images/ad_load_failed";
constexpr char kDefaultMaskColorToken[] = "zv_color_alpha_secondary_0005";
constexpr char kDefaultLinkColor[] = "#FFFFFF";

constexpr char kRootStyle[] =
    "QWidget#AdWidget{background-color:transparent; border-radius: 4px;}";
constexpr char kCheckButtonStyle[] =
    "QPushButton {color: rgba(255, 255, 255, 1); background-color: rgba(0, 0, "
    "0, 0.24);border: 1px solid #FFFFFF; border-radius: 17px; font-size: "
    "16px;line-height: 19px;text-align: center;padding-left: 16px; "
    "padding-right: 16px; padding-top:6px; padding-bottom:6px;}QPushButton:"
    "hover {color: rgb(235, 237, 242);}QPushButton:pressed {color: rgb(211, "
    "214, 219);}";
constexpr char kCloseWidgetStyle[] =
    "background-color: rgba(0, 0, 0, 0.16);border: none; border-radius: 9px; "
    "font-size: 10px;";
constexpr char kErrorLabelStyle[] =
    "background-color: transparent;font-style: normal;font-weight: "
    "400;color: rgba(255, 255, 255, 0.5);font-size: 16px;line-height: "
    "24px;letter-spacing: 2px;";
constexpr char kLogoLabelStyle[] =
    "background-color: transparent; border: none; color: rgba(255, 255, 255, "
    "0.5); font-size: 10px;line-height: 12px; text-align: center; color: "
    "rgba(255, 255, 255, 0.8);";
constexpr char kSeparatorStyle[] =
    "background-color: rgba(239, 243, 241, 0.5); border: none;";

QString Text(const std::string& text) { return QTStringUtils::StdStr2QStr(text); }

// Texts that reach a style sheet must be colours, nothing else.
bool IsColor(const QString& text) { return QColor::isValidColor(text); }

}  // namespace

WaitingRoomMediaExtensionView::WaitingRoomMediaExtensionView() = default;

WaitingRoomMediaExtensionView::~WaitingRoomMediaExtensionView() {
  // Expires every weak copy first, so a binding callback that still runs returns without touching
  // this view.
  alive_.reset();
  if (framework::StatefulViewModel* vm = view_model()) {
    // Binding ids belong to the view model they were made on; they are unbound only while that one
    // is still the current view model.
    if (vm == bound_view_model_) {
      for (int i = 0; i < binding_count_; ++i)
        vm->UnbindProp(bindings_[i].prop_id, bindings_[i].binding_id);
    }
  }
  // The listener is cleared before the web view is released, so the web view cannot call into this
  // object.
  if (web_view_) web_view_->SetMediaViewDelegate(nullptr);
  web_view_.reset();
  image_view_.reset();
}

void WaitingRoomMediaExtensionView::OnDeactivate() { AppQTView::OnDeactivate(); }

void WaitingRoomMediaExtensionView::OnDispose() {
  // The child views are disposed before the base class's own dispose.
  if (web_view_) web_view_->Dispose();
  if (image_view_) image_view_->Dispose();
  AppQTView::OnDispose();
}

void WaitingRoomMediaExtensionView::OnActivate() { AppQTView::OnActivate(); }

// The root has no parent of its own: the host places it as the frame.
QWidget* WaitingRoomMediaExtensionView::CreateFrame(QWidget*, Variant*) {
  if (!ad_widget_) {
    auto* root = new QWidget(nullptr, Qt::WindowFlags());
    root->setFixedSize(kAreaWidth, kAreaHeight);
    root->setObjectName(QStringLiteral("AdWidget"));
    root->setStyleSheet(QString::fromLatin1(kRootStyle));
    // Styled before its children exist: its palette and font are not
    // pushed again into children already styled, and children stay
    // unstyled until they are first shown.
    root->ensurePolished();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ad_widget_ = root;
  }
  // The tree is made once: a second call would stack a second image view,
  // pill and mask in the same root, so it hands out that root as it is.
  if (image_view_) return ad_widget_;

  // The image view takes the root's size; the host's image view model is attached only when a
  // provider is found and builds one.
  image_view_ = std::make_shared<QtImageView>(ad_widget_->width(),
                                              ad_widget_->height());
  framework::module::IModuleService* service =
      framework::module::GetModuleService();
  framework::module::IModuleRuntime* host =
      service ? service->GetHostModuleRuntime() : nullptr;
  framework::IViewModelProvider* provider =
      host ? host->GetViewModelProvider() : nullptr;
  if (provider) {
    if (std::shared_ptr<framework::StatefulViewModel> image_vm =
            provider->BuildViewModel(kImageViewModelType)) {
      image_view_->AttachViewModel(std::move(image_vm));
    }
  }
  image_view_->Build(std::weak_ptr<AppBaseView>(), ad_widget_.data(), nullptr,
                     true);
  // The picture frame stays hidden until a picture update or a failure shows it.
  if (QWidget* frame = image_view_->frame()) {
    image_frame_ = frame;
    frame->setFixedSize(ad_widget_->size());
    ad_widget_->layout()->addWidget(frame);
    frame->hide();
  }

  // 96 by 34 and hidden until an update brings a link text; a click sends the check action.
  if (!check_button_) {
    auto* button = new QPushButton(ad_widget_);
    button->setFixedSize(96, 34);
    button->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed,
                                      QSizePolicy::PushButton));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QString::fromLatin1(kCheckButtonStyle));
    button->hide();
    QObject::connect(button, &QPushButton::clicked,
                     static_cast<QObject*>(this),
                     [this] { OnCheckButtonClicked(); });
    check_button_ = button;
  }

  // The pill holds logo, separator and close button; it stays hidden until the corner mark or a
  // failure shows it.
  auto* pill = new QWidget(ad_widget_);
  pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  pill->setStyleSheet(QString::fromLatin1(kCloseWidgetStyle));
  pill->hide();
  pill->setFixedSize(53, 18);
  close_widget_ = pill;
  OnCreateCloseWidget();

  if (!error_label_) {
    auto* label = new QFPlainLabel(ad_widget_);
    label->setFixedSize(106, 24);
    label->setStyleSheet(QString::fromLatin1(kErrorLabelStyle));
    label->hide();
    error_label_ = label;
  }

  // The mask is the root's last child, so it sits above its siblings; mouse events pass through it
  // to the button and pill below.
  auto* mask = new QWidget(ad_widget_);
  mask->setFixedSize(kAreaWidth, kAreaHeight);
  mask->move(0, 0);
  mask->setAttribute(Qt::WA_TransparentForMouseEvents);
  mask_widget_ = mask;
  return ad_widget_;
}

void WaitingRoomMediaExtensionView::OnCreateCloseWidget() {
  auto* layout = new QHBoxLayout(close_widget_);
  // With these margins the children fill the pill exactly: 8 + 20 + 4 + 1 + 4 + 8 + 8 = 53 wide,
  // and 4 + 10 + 4 = 18 high.
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(0);

  auto* logo = new QFPlainLabel(close_widget_);
  logo->setFixedSize(20, 10);
  logo->setStyleSheet(QString::fromLatin1(kLogoLabelStyle));
  layout->addWidget(logo, 0, Qt::AlignVCenter);
  logo_label_ = logo;
  layout->addSpacing(4);

  auto* separator = new QFPlainLabel(close_widget_);
  separator->setFixedSize(1, 8);
  separator->setStyleSheet(QString::fromLatin1(kSeparatorStyle));
  layout->addWidget(separator, 0, Qt::AlignVCenter);
  layout->addSpacing(4);

  auto* close = new QFImagePushButton(close_widget_);
  close->setFixedSize(8, 8);
  close->setCursor(Qt::PointingHandCursor);
  close->SetNoneStateImageRes(QString::fromLatin1(kCloseImage), false,
                              QSize(-1, -1));
  close->RegisterClickCallback(
      [this](QWidget*, const Variant*) { OnCloseButtonClicked(); },
      static_cast<QObject*>(this));
  layout->addWidget(close, 0, Qt::AlignVCenter);
  close_button_ = close;
}

// Properties --------------------------------------------------------------

void WaitingRoomMediaExtensionView::OnViewModelBoundEx(
    framework::StatefulViewModel* vm) {
  if (!vm) return;
  // Bindings on an earlier view model are left to it: it may be gone.
  bound_view_model_ = vm;
  // Starts over at slot zero; the three calls below fill three slots.
  binding_count_ = 0;
  BindProperty(vm, advertisements::kPropWaitRoomAdUiData,
               &WaitingRoomMediaExtensionView::OnUpdateUI);
  BindProperty(vm, advertisements::kPropWaitRoomAdMaskColor,
               &WaitingRoomMediaExtensionView::OnMaskColorChanged);
  BindProperty(vm, advertisements::kPropWaitRoomAdMediaControlData,
               &WaitingRoomMediaExtensionView::OnMediaControlChanged);
}

void WaitingRoomMediaExtensionView::BindProperty(
    framework::StatefulViewModel* vm, int prop_id,
    void (WaitingRoomMediaExtensionView::*handler)(const Variant*)) {
  // The callback holds only a weak copy, so after destruction it finds alive expired and returns.
  std::weak_ptr<bool> alive = alive_;
  const int binding_id = vm->BindProp(
      prop_id,
      [this, alive, handler](const Variant* value, const Variant*) {
        if (alive.expired() || !TakesValue()) return;
        (this->*handler)(value);
      },
      false);
  // Records the pair so the destructor can unbind exactly these bindings.
  bindings_[binding_count_++] = {prop_id, binding_id};
}

bool WaitingRoomMediaExtensionView::TakesValue() const {
  // Values are dropped once the lifecycle detector reports this view released, and before
  // CreateFrame has made the root.
  if (has_lifecycle_detector() && !lifecycle_detector()) {
    ADV_LOG(1) << "self is released";
    return false;
  }
  if (!ad_widget_) {
    ADV_LOG(3) << "no frame yet, value dropped";
    return false;
  }
  return true;
}

void WaitingRoomMediaExtensionView::OnUpdateUI(const Variant* value) {
  ADV_LOG(6) << "adv info" << advertisements::VariantLogText(value);
  // Cleared on every update, so minimising pauses or resumes only after the new media has loaded.
  media_loaded_ = false;
  if (!value || !value->IsMap() ||
      !value->GetBoolean(
          advertisements::WaitRoomAdUiDataFields_kBooleanShowAdvertisement,
          false)) {
    // The page would play on unseen once the contribution is hidden.
    if (web_view_ && web_container_ && !web_container_->isHidden() &&
        paused_page_.empty()) {
      paused_page_ = loaded_page_;
      NotifyWebPlayState(kPlayStatePaused);
    }
    return;
  }
  // An earlier failure's text would stay over this advertisement.
  if (error_label_) error_label_->hide();
  // A missing ad type reads as "", which is then converted like any other string.
  const int type = base::StringToNumber<int>(
      value->GetString(advertisements::WaitRoomAdUiDataFields_kStringAdType, ""));

  if (type == kAdTypeVideo) {
    // The web view is built on the first video update, with a copy of the UI data as its build
    // params, and its container joins the root layout.
    if (!web_view_) {
      auto view = std::make_shared<QtView::WaitingRoomAdView>();
      view->SetMediaViewDelegate(this);
      web_view_ = view;
      view->Build(std::weak_ptr<AppBaseView>(), ad_widget_.data(),
                  std::make_unique<Variant>(*value), true);
      if (QWidget* frame = view->frame()) frame->show();
      web_container_ = view->GetContainerWidget();
      if (web_container_) ad_widget_->layout()->addWidget(web_container_);
    }
    if (web_container_) {
      web_container_->show();
      if (image_frame_) image_frame_->hide();
      const std::string address = value->GetString(
          advertisements::WaitRoomAdUiDataFields_kStringVideoMaterial, "");
      // The page paused by a hidden update is on screen again.
      if (!paused_page_.empty() && address == paused_page_) {
        NotifyWebPlayState(kPlayStatePlaying);
      }
      // Cleared whether or not the page resumed; a different address just loads the new page.
      paused_page_.clear();
      loaded_page_ = address;
      if (!address.empty()) {
        web_view_->LoadUrl(Text(address));
      } else {
        // With no address the failure picture and text are shown instead.
        OnMediaLoadFailed();
      }
    }
  } else if (type == kAdTypePicture) {
    if (web_container_) web_container_->hide();
    if (image_frame_) image_frame_->show();
    const std::string picture = value->GetString(
        advertisements::WaitRoomAdUiDataFields_kStringPicMaterial, "");
    if (!picture.empty()) {
      image_view_->SetImageUrl(Text(picture), kImageDisplayMode, false,
                               Qt::transparent);
    } else {
      OnMediaLoadFailed();
    }
    // Sent right away for pictures; an empty picture sends it twice, once from the failure path as
    // well.
    SendAction(kActionAdvertisementShown);
  }

  if (value->GetBoolean(
          advertisements::WaitRoomAdUiDataFields_kBooleanIsShowCornerMark,
          false)) {
    if (logo_label_) {
      logo_label_->setText(advertisements::DrawnText(value->GetString(
          advertisements::WaitRoomAdUiDataFields_kStringLogoText, "")));
    }
    if (close_widget_) {
      // The 53-wide pill at x 383 ends at 436, 12 pixels in from the right edge, like its 12-pixel
      // top gap.
      close_widget_->move(383, 12);
      close_widget_->raise();
      close_widget_->show();
      QTUIMonitorHelper::SharedInstance()->AddMonitorRectWidget(close_widget_);
    }
  }

  const std::string link = value->GetString(
      advertisements::WaitRoomAdUiDataFields_kStringLinkText, "");
  if (!link.empty() && check_button_) {
    QssSetter qss;
    qss.Bind(check_button_);
    qss.SetObjectName(QStringLiteral("WaitRoomAdCheckWidget"), true);
    // When the given colour is not taken, white is set instead.
    if (!qss.SetColor(Text(value->GetString(
            advertisements::WaitRoomAdUiDataFields_kStringLinkColor,
            kDefaultLinkColor)))) {
      qss.SetColor(QString::fromLatin1(kDefaultLinkColor));
    }
    qss.UseQss();
    check_button_->setText(advertisements::DrawnText(link));
    if (type == kAdTypeVideo) {
      // The 96 by 34 button ends at x 433; for a picture it sits lower, ending at y 240 of the 252
      // height.
      check_button_->move(337, 174);
      QTUIMonitorHelper::SharedInstance()->AddMonitorRectWidget(check_button_);
    } else if (type == kAdTypePicture) {
      check_button_->move(337, 206);
    }
    check_button_->raise();
    check_button_->show();
  }
  // Raised after every shown update so the mask stays above anything this update showed.
  if (mask_widget_) mask_widget_->raise();
}

void WaitingRoomMediaExtensionView::OnMaskColorChanged(const Variant* value) {
  // The default token is used when the value is not a string or not a colour QColor accepts, so
  // only a colour such as "#0D000000" reaches the sheet.
  QString color = QString::fromLatin1(kDefaultMaskColorToken);
  if (value && value->IsString()) {
    const QString given = Text(value->AsString());
    if (IsColor(given)) color = given;
  }
  if (mask_widget_) {
    // With "#0D000000" the sheet reads "background: #0D000000;".
    const QString sheet =
        QStringLiteral("background: %0;").arg(color, 0, QLatin1Char(' '));
    // Qt styles a shown widget anew for any sheet set, even the same one.
    if (mask_widget_->styleSheet() != sheet) mask_widget_->setStyleSheet(sheet);
  }
}

void WaitingRoomMediaExtensionView::OnMediaControlChanged(const Variant* value) {
  // Only a map whose reset flag is true acts; anything else is ignored.
  if (!value || !value->IsMap() ||
      !value->GetBoolean(
          advertisements::WaitRoomAdMediaControlDataFields_kBooleanIsReset,
          false)) {
    return;
  }
  if (!web_view_) return;
  // The listener is cleared before disposing, so the dying web view reports nothing back.
  web_view_->SetMediaViewDelegate(nullptr);
  web_view_->Dispose();
  // With the web view gone, the next video update builds a new one.
  web_view_.reset();
  loaded_page_.clear();
  paused_page_.clear();
  // Left in the root layout, the old container would push the next video's
  // below it, out of the area.
  if (QWidget* container = web_container_.data()) {
    if (ad_widget_ && ad_widget_->layout())
      ad_widget_->layout()->removeWidget(container);
    delete container;
  }
}

// The page's outcome --------------------------------------------------------

void WaitingRoomMediaExtensionView::OnMediaLoadSucceeded() {
  // Only after this does the window filter pause and resume the page.
  media_loaded_ = true;
  SendAction(kActionAdvertisementShown);
}

void WaitingRoomMediaExtensionView::OnMediaLoadFailed() {
  // The failure covers the area with the failure picture, moves the pill to x 373 and hides the
  // link button.
  if (web_container_) web_container_->hide();
  if (image_view_) {
    image_view_->SetImagePath(QString::fromLatin1(kFailedImage),
                              kImageDisplayMode, Qt::transparent);
  }
  if (image_frame_) image_frame_->show();
  if (close_widget_) {
    close_widget_->move(373, 12);
    close_widget_->show();
  }
  if (check_button_) check_button_->hide();
  if (error_label_) {
    framework::StatefulViewModel* vm = view_model();
    error_label_->setText(
        vm ? Text(vm->GetAssetLocalizedString(
                 advertisements::kWaitRoomAdVideoErrorAsset))
           : QString());
    error_label_->move(170, 184);
    error_label_->show();
  }
  // Sent on failure too, so the view model learns the area was filled.
  SendAction(kActionAdvertisementShown);
}

// Clicks and the window -----------------------------------------------------

void WaitingRoomMediaExtensionView::OnCheckButtonClicked() {
  SendAction(kActionCheckAdvertisementInfo);
}

void WaitingRoomMediaExtensionView::OnCloseButtonClicked() {
  // The view model's answer may end this view.
  std::weak_ptr<bool> alive = alive_;
  SendAction(kActionCloseAdvertisement);
  if (alive.expired()) return;
  // The pause is sent only while the view still lives and has a web view.
  if (web_view_) NotifyWebPlayState(kPlayStatePaused);
}

void WaitingRoomMediaExtensionView::NotifyWebPlayState(int state) {
  if (!web_view_) return;
  Variant payload = Variant::EmptyMap();
  // The state goes out as a string, e.g. "1" for paused.
  payload.Set("state", std::to_string(state));
  web_view_->HandleExternalAction(kPlayStatePlugin, kUiPluginPlayStateAction,
                                  &payload);
}

bool WaitingRoomMediaExtensionView::eventFilter(QObject* watched,
                                                QEvent* event) {
  // Nothing is sent before the media has loaded, since there is no page yet to pause or resume.
  if (ad_widget_ && watched == ad_widget_.data() && media_loaded_) {
    // The root is a child widget: only the window it sits in is minimised.
    const bool minimized =
        ad_widget_->window()->windowState().testFlag(Qt::WindowMinimized);
    // A hide without minimising, or a show while still minimised, sends no state.
    if (event->type() == QEvent::Hide && minimized) {
      NotifyWebPlayState(kPlayStatePaused);
    } else if (event->type() == QEvent::Show && !minimized) {
      NotifyWebPlayState(kPlayStatePlaying);
    }
  }
  return AppQTView::eventFilter(watched, event);
}

void WaitingRoomMediaExtensionView::SendAction(int action) {
  // Without a view model the action is dropped; actions carry no params.
  if (framework::StatefulViewModel* vm = view_model()) vm->Handle(action, nullptr);
}
