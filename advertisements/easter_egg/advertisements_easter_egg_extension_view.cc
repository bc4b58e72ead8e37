#include "advertisements/easter_egg/advertisements_easter_egg_extension_view.h"

#include <algorithm>
#include <string>

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMovie>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include "advertisements/inmeeting_model/log_json_text.h"
#include "advertisements/module/drawn_text.h"
#include "advertisements/module/log_writer.h"
#include "qtkit/qf_animation_label.h"
#include "qtkit/qf_image_push_button.h"
#include "qtkit/qf_label.h"
#include "qtkit/qf_widget.h"
#include "qtkit/qss_setter.h"
#include "qtkit/qt_string_utils.h"
#include "vetting/picture_vetting.h"
#include "qtkit/qt_ui_monitor_helper.h"
#include "qtkit/zv_qt_ui_util.h"

namespace QtView {
namespace {

constexpr int kFrameHeight = 66;
constexpr int kBubbleHeight = 36;
constexpr int kBubbleX = 16;
constexpr int kPictureWidth = 60;
constexpr int kPictureHeight = 50;
constexpr int kPictureX = 16;
// The picture's bottom edge lies this far above the frame's.
constexpr int kPictureBottom = 64;
constexpr int kLogoX = 0;
constexpr int kLogoY = 8;
constexpr int kLogoWidth = 30;
constexpr int kLogoHeight = 16;
constexpr int kCloseSize = 16;
constexpr int kCloseTop = 3;
// The bubble row: the space under the picture, between the texts and after
// the link.
constexpr int kRowLead = 62;
constexpr int kRowGap = 16;
constexpr int kRowTail = 12;
constexpr int kLogoFontSize = 10;

constexpr char kFrameName[] = "AdEasterPanel";
constexpr char kFrameSheet[] =
    "#AdEasterPanel{background-color: transparent; border: none;}";
constexpr char kBubbleName[] = "BubbleContainer";
constexpr char kBubbleSheet[] =
    "#BubbleContainer{border: 1px solid #D3D6DB;border-radius: 18px;"
    "background-color:%1}";
constexpr char kTextSheet[] = "font-size: 12px;color:%1";
constexpr char kLogoName[] = "adLogoText";
constexpr char kDefaultTextColor[] = "#000000";
constexpr char kDefaultBackgroundColor[] = "#FFFFFF";
constexpr char kDefaultLogoColor[] = "#CCB0B6C3";
constexpr char kDefaultPicture[] = ":/images/ic_default";
constexpr char kClosePicture[] = ":/images/ic_close";

// The picture formats the business model names.
constexpr int kFormatPng = 1;
constexpr int kFormatGif = 3;
constexpr int kFormatApng = 4;

// Colours come from the backend and go into style sheets: only a colour is
// used, anything else (a sheet fragment, a typo, nothing) is the default.
QString ColorOr(const QString& color, const char* fallback) {
  if (!color.isEmpty() && QColor::isValidColor(color)) return color;
  return QString::fromLatin1(fallback);
}

// Restyling re-polishes the widget and its children: a toast that brings
// the same colours again leaves the sheet as it is.
void SetSheet(QWidget* widget, const QString& sheet) {
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

QString TextOf(const base::variant::Variant& data, const char* key) {
  return QTStringUtils::StdStr2QStr(data.GetString(key, ""));
}


// The material is a file from outside: vetted and bounded before any
// pixel is decoded, as the host's kit does with its pictures.
QPixmap BoundedPixmap(const QString& path) {
  return QPixmap::fromImage(vetting::DecodePictureFile(path));
}

}  // namespace

AdvertisementsEasterEggExtensionView::AdvertisementsEasterEggExtensionView() =
    default;

AdvertisementsEasterEggExtensionView::~AdvertisementsEasterEggExtensionView() =
    default;

QWidget* AdvertisementsEasterEggExtensionView::CreateFrame(QWidget* parent,
                                                           Variant*) {
  if (frame_) return frame_;
  frame_ = new QWidget(parent, Qt::WindowFlags());
  SetFrameVisible(false);
  InitView();
  QTUIMonitorHelper* monitor = QTUIMonitorHelper::SharedInstance();
  QWidget* watched[] = {close_button_, content_label_, image_label_,
                        link_label_, logo_label_};
  for (QWidget* widget : watched) monitor->AddMonitorRectWidget(widget);
  // The bubble, its texts and the logo take their sheets with the first
  // toast. Polished before (Qt's posted polish request would do it right
  // after creation), each of those sheets would polish them again, and the
  // bubble's its whole row twice over; left for now, each is polished once,
  // when the toast measures and shows it.
  QWidget* styled_later[] = {bubble_container_, content_label_, link_label_,
                             logo_label_};
  for (QWidget* widget : styled_later)
    QCoreApplication::removePostedEvents(widget, QEvent::PolishRequest);
  return frame_;
}

void AdvertisementsEasterEggExtensionView::SetFrameVisible(bool visible) {
  if (frame_) frame_->setVisible(visible);
}

void AdvertisementsEasterEggExtensionView::InitView() {
  if (!frame_) return;
  InitAdEasterPanel();
  InitAdComponents();
}

void AdvertisementsEasterEggExtensionView::InitAdEasterPanel() {
  if (!frame_) return;
  frame_->setFixedHeight(kFrameHeight);
  frame_->setObjectName(QString::fromLatin1(kFrameName));
  frame_->setStyleSheet(QString::fromLatin1(kFrameSheet));
  // Polished while it has no children: polishing it later would polish
  // every widget of the egg with it.
  frame_->ensurePolished();
}

void AdvertisementsEasterEggExtensionView::InitAdComponents() {
  if (!frame_) return;
  InitAdBubble();
  InitAdBubbleCouponButton();
  InitAdLogoText();
  InitAdBubbleCloseButton();
  ResetWidgetPosition();
}

void AdvertisementsEasterEggExtensionView::InitAdBubble() {
  bubble_container_ = new QFWidget(frame_, Qt::WindowFlags());
  bubble_container_->setFixedHeight(kBubbleHeight);
  bubble_body_ = new QFWidget(bubble_container_, Qt::WindowFlags());
  bubble_body_->setFixedHeight(kBubbleHeight);
  bubble_body_->move(0, 0);
  bubble_body_->setAttribute(Qt::WA_TranslucentBackground, true);
  // The row's own look never changes; polished before its texts exist, it
  // leaves them to be polished with the sheets the toast gives them.
  bubble_body_->ensurePolished();
  InitAdBubbleContentText();
  InitAdBubbleLinkText();

  auto* row = new QHBoxLayout(bubble_body_);
  row->setSpacing(0);
  row->setContentsMargins(0, 0, 0, 0);
  row->addSpacing(kRowLead);
  row->addWidget(content_label_, 0, Qt::AlignLeft | Qt::AlignCenter);
  row->addSpacing(kRowGap);
  row->addWidget(link_label_, 0, Qt::AlignRight | Qt::AlignCenter);
  row->addSpacing(kRowTail);
}

void AdvertisementsEasterEggExtensionView::InitAdBubbleContentText() {
  if (!bubble_body_) return;
  content_label_ = new QFLabel(bubble_body_, Qt::WindowFlags());
}

void AdvertisementsEasterEggExtensionView::InitAdBubbleLinkText() {
  if (!bubble_body_) return;
  link_label_ = new QFLabel(bubble_body_, Qt::WindowFlags());
  link_label_->setCursor(Qt::PointingHandCursor);
  link_label_->RegisterClickCallback(
      [this](QWidget* sender, const Variant* data) {
        OnLinkLabelClicked(sender, data);
      },
      static_cast<QObject*>(this));
}

void AdvertisementsEasterEggExtensionView::InitAdBubbleCouponButton() {
  if (image_label_) return;
  image_label_ = new QFAnimationLabel(frame_);
  image_label_->setFixedSize(kPictureWidth, kPictureHeight);
  image_label_->move(kPictureX, kPictureBottom - image_label_->height());
  image_label_->setAttribute(Qt::WA_TranslucentBackground, true);
  image_label_->setScaledContents(true);
  image_label_->setCursor(Qt::PointingHandCursor);
  // Bound to the view like the other clicks, so that a click after the view
  // is gone reaches nothing.
  image_label_->RegisterClickCallback(
      [this](QWidget* sender, const Variant* data) {
        OnImageLabelClicked(sender, data);
      },
      static_cast<QObject*>(this));
}

void AdvertisementsEasterEggExtensionView::InitAdLogoText() {
  if (logo_label_) return;
  logo_label_ = new QFLabel(frame_, Qt::WindowFlags());
  logo_label_->setGeometry(kLogoX, kLogoY, kLogoWidth, kLogoHeight);
  logo_label_->SetTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  UpdateAdLogoTextStyle(QString::fromLatin1(kDefaultLogoColor));
}

void AdvertisementsEasterEggExtensionView::InitAdBubbleCloseButton() {
  if (close_button_) return;
  close_button_ = new QFImagePushButton(frame_);
  close_button_->setFixedSize(kCloseSize, kCloseSize);
  close_button_->RegisterClickCallback(
      [this](QWidget* sender, const Variant* data) {
        OnCloseButtonClicked(sender, data);
      },
      static_cast<QObject*>(this));
  close_button_->setCursor(Qt::PointingHandCursor);
  close_button_->SetNoneStateImageRes(QString::fromLatin1(kClosePicture), false,
                                      QSize(-1, -1));
}

void AdvertisementsEasterEggExtensionView::ResetWidgetPosition() {
  if (bubble_container_) {
    // Only a bubble the collapse hid needs showing: one never hidden shows
    // with its frame, and showing it now would polish it before its sheet.
    if (bubble_container_->isHidden()) bubble_container_->setVisible(true);
    bubble_container_->move(kBubbleX,
                            kFrameHeight - bubble_container_->height());
  }
  if (image_label_)
    image_label_->move(kPictureX, kPictureBottom - image_label_->height());
  // A collapse moved the logo text with the picture; a new toast shows it
  // at its toast place again.
  if (logo_label_) logo_label_->move(kLogoX, kLogoY);
}

void AdvertisementsEasterEggExtensionView::UpdateLinkTextColor(
    const QString& color) {
  if (!link_label_) return;
  SetSheet(link_label_, QString::fromLatin1(kTextSheet)
                            .arg(ColorOr(color, kDefaultTextColor), 0,
                                 QLatin1Char(' ')));
}

void AdvertisementsEasterEggExtensionView::UpdateContentTextColor(
    const QString& color) {
  if (!content_label_ || color.isEmpty()) return;
  SetSheet(content_label_, QString::fromLatin1(kTextSheet)
                               .arg(ColorOr(color, kDefaultTextColor), 0,
                                    QLatin1Char(' ')));
}

void AdvertisementsEasterEggExtensionView::UpdateAdLogoTextStyle(
    const QString& color) {
  if (!logo_label_) return;
  QssSetter setter;
  setter.Bind(logo_label_);
  setter.SetObjectName(QString::fromLatin1(kLogoName), true);
  setter.SetBGColor(QRgb{0});
  setter.SetColor(ColorOr(color, kDefaultLogoColor));
  setter.SetFontSize(kLogoFontSize);
  setter.SetNoneBorder();
  setter.UseQss();
}

void AdvertisementsEasterEggExtensionView::AdjustWidgetLayout() {
  // Measured in the fonts and frames their sheets give: polished before the
  // row asks their sizes, not in the middle of it.
  // The logo text is not measured, but polished while the frame is still
  // hidden its new font tells no shown parent to lay out again.
  QWidget* measured[] = {bubble_container_, content_label_, link_label_,
                         logo_label_};
  for (QWidget* widget : measured) {
    if (widget) widget->ensurePolished();
  }
  if (bubble_body_) bubble_body_->adjustSize();
  if (bubble_container_) bubble_container_->adjustSize();
  if (frame_) {
    // Sized from what the toast shows, not from the close button's last
    // place, so that a shorter toast gets a narrower frame.
    int width = 0;
    const QWidget* parts[] = {bubble_container_, image_label_, logo_label_};
    for (const QWidget* part : parts) {
      if (part) width = std::max(width, part->geometry().right() + 1);
    }
    frame_->resize(width, frame_->height());
  }
  if (close_button_ && frame_) {
    // The button meets the frame's own right edge wherever the container
    // puts the frame.
    close_button_->setGeometry(frame_->width() - close_button_->width(),
                               kCloseTop, close_button_->width(),
                               close_button_->height());
  }
}

void AdvertisementsEasterEggExtensionView::OnHandleEasterEggToastInfo(
    const Variant* data) {
  // The framework hands a property's null value over as a null variant.
  const bool has_data = data && !data->IsNull();
  // A new toast's entry would take over the one still running.
  if (has_data) EndToastEntry();
  ResetWidgetPosition();
  if (!has_data) return;
  ADV_LOG(6) << "toast info: " << advertisements::VariantLogText(data);

  // A new sheet on the bubble polishes its row and both texts again as
  // well: set first, that happens while the texts still go without sheets
  // of their own, the lighter polish.
  const QString background =
      ColorOr(TextOf(*data, "background_color"), kDefaultBackgroundColor);
  if (bubble_container_) {
    bubble_container_->setObjectName(QString::fromLatin1(kBubbleName));
    SetSheet(bubble_container_, QString::fromLatin1(kBubbleSheet)
                                    .arg(background, 0, QLatin1Char(' ')));
  }

  const QString link_color =
      ColorOr(TextOf(*data, "link_text_color"), kDefaultTextColor);
  UpdateLinkTextColor(link_color);
  if (link_label_) {
    link_label_->setText(
        advertisements::DrawnText(data->GetString("link_text", "")));
  }

  const QString content_color =
      ColorOr(TextOf(*data, "content_color"), kDefaultTextColor);
  if (content_label_) {
    content_label_->setText(
        advertisements::DrawnText(data->GetString("content", "")));
  }
  UpdateContentTextColor(content_color);

  const QString picture = TextOf(*data, "animation_img_path");
  if (logo_label_) {
    logo_label_->setText(
        advertisements::DrawnText(data->GetString("adv_logo_text", "")));
  }
  UpdateAdLogoTextStyle(TextOf(*data, "adv_logo_text_color"));

  ui_type_ = 1;
  AdjustWidgetLayout();
  SetFrameVisible(true);
  const int format = data->GetInt32("animation_img_fmt", 0);
  PlayToastShowAnimation(picture, format);
}

void AdvertisementsEasterEggExtensionView::ShowToastPicture(
    const QString& given_path, int format) {
  if (!image_label_) return;
  if (given_path.isEmpty()) {
    image_label_->setPixmap(ZVQtUiUtil::GetHdpiImage(
        image_label_, QString::fromLatin1(kDefaultPicture)));
    return;
  }
  if (format == kFormatPng || format == kFormatApng || format == kFormatGif) {
    const QFAnimationLabel::MovieFmt movie_format =
        format == kFormatGif ? QFAnimationLabel::kMovieFmtGif
                             : QFAnimationLabel::kMovieFmtPng;
    image_label_->SetMovieFile(given_path, movie_format, -1, QString());
    image_label_->SetMovieLoopCount(1);
    image_label_->startAnimation();
    return;
  }
  image_label_->setPixmap(BoundedPixmap(given_path));
}

void AdvertisementsEasterEggExtensionView::OnHandleEasterEggPendantInfo(
    const Variant* data) {
  if (!data || data->IsNull()) return;
  // The collapse starts from the toast's own end, never from its entry.
  EndToastEntry();
  ui_type_ = 2;
  ADV_LOG(6) << "pendant info: " << advertisements::VariantLogText(data);
  const QString path = TextOf(*data, "img_path");
  if (image_label_) {
    image_label_->setPixmap(
        path.isEmpty() ? ZVQtUiUtil::GetHdpiImage(
                             image_label_, QString::fromLatin1(kDefaultPicture))
                       : BoundedPixmap(path));
  }
  PlayPendantShowAnimation();
}

void AdvertisementsEasterEggExtensionView::OnHandleHideEasterEgg(
    const Variant*) {
  ADV_LOG(6) << "adv eggs need hide now";
  SetFrameVisible(false);
  StopPictureMovie();
  DropToastEntry();
}

}  // namespace QtView
