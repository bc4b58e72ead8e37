/*
 * Draws the banner's content text as a Qt view, with a clickable detail and a tinted icon, and
 * measures it for the declarative layout. Named setters registered in the constructor store the
 * text, colours and icon, then mark the layout dirty and send a notification; MeasureContent sizes
 * the view from the natural text widths and also marks it dirty. PaintContent splits the lines
 * again only while dirty, draws them with the detail on the last line, and records where the
 * detail landed in detail_rect_. The mouse handlers hit-test that rectangle, so clicks and the
 * hover cursor follow the most recent paint.
 */
#include "advertisements/home_banner/kl_qt_home_banner_content_widget.h"

#include <algorithm>
#include <functional>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QSize>

#include "advertisements/module/drawn_text.h"
#include "advertisements/module/log_writer.h"
#include "klui/kl_qt_abstract_view.h"
#include "klui/kl_qt_text_helper.h"
#include "klui/kl_qt_view_customizable_factory.h"
#include "qtkit/zv_qt_ui_util.h"

namespace advertisements {
namespace {

// The gap before the detail and the icon after it.
constexpr int kDetailGap = 8;
constexpr int kIconSide = 16;
// The width the detail adds beside its own text: 8 pixels of gap and 16 of icon, 24 in all. With
// content 100 and detail 40 wide, the natural width is 100 + 40 + 24 = 164.
constexpr int kDetailExtra = kDetailGap + kIconSide;

// Drawn without its line feeds, and no longer than the banner's lines can
// show.
QString DrawnLineOf(const base::variant::Variant* value) {
  return value ? DrawnLine(value->AsString()) : QString();
}

// The 32 bits of the colour value, alpha in the top byte.
QColor ColorOf(const base::variant::Variant* value) {
  // A null value reads as 0, which is fully transparent, and TintDetailImage then applies no tint.
  // The cast through uint32_t keeps the bit pattern of a negative int32, so alpha bytes of 0x80
  // and above survive.
  const int32_t argb = value ? value->AsInt32() : 0;
  return QColor::fromRgba(static_cast<QRgb>(static_cast<uint32_t>(argb)));
}

// The smaller of the larger of value and low, and high: where low exceeds
// high, high wins.
double Clamp(double value, double low, double high) { return std::min(std::max(value, low), high); }

}  // namespace

KLQtHomeBannerContentWidget::KLQtHomeBannerContentWidget()
    : QWidget(nullptr, Qt::WindowFlags()),
      klui::KLQtView(kHomeBannerContentViewType),
      content_color_(QColor::fromRgba(0xFF4E5461u)),
      detail_color_(QColor::fromRgba(0xFF006FFFu)),
      text_flags_(Qt::AlignLeft | Qt::AlignVCenter) {
  setAttribute(Qt::WA_MouseTracking, true);
  setContentsMargins(0, 0, 0, 0);
  ResetFont();
  using std::placeholders::_1;
  RegisterSetter("content_text", std::bind(&KLQtHomeBannerContentWidget::SetContentText, this, _1));
  RegisterSetter("content_color",
                 std::bind(&KLQtHomeBannerContentWidget::SetContentColor, this, _1));
  RegisterSetter("detail_text", std::bind(&KLQtHomeBannerContentWidget::SetDetailText, this, _1));
  RegisterSetter("detail_color", std::bind(&KLQtHomeBannerContentWidget::SetDetailColor, this, _1));
  RegisterSetter("detail_image_path",
                 std::bind(&KLQtHomeBannerContentWidget::SetDetailImagePath, this, _1));
}

KLQtHomeBannerContentWidget::~KLQtHomeBannerContentWidget() = default;

void KLQtHomeBannerContentWidget::ResetFont() {
  font_ = QFont();
  font_.setPixelSize(12);
  font_.setStyle(QFont::StyleNormal);
  line_height_unit_ = 1;
  line_height_value_ = 20.0;
}

void KLQtHomeBannerContentWidget::SetContentText(const base::variant::Variant* value) {
  content_text_ = DrawnLineOf(value);
  MarkDirty(true);
}

void KLQtHomeBannerContentWidget::SetContentColor(const base::variant::Variant* value) {
  content_color_ = ColorOf(value);
  MarkDirty(true);
}

void KLQtHomeBannerContentWidget::SetDetailText(const base::variant::Variant* value) {
  detail_text_ = DrawnLineOf(value);
  MarkDirty(true);
}

void KLQtHomeBannerContentWidget::SetDetailColor(const base::variant::Variant* value) {
  detail_color_ = ColorOf(value);
  // Tinting draws over the icon's current pixels, so a later colour is laid over the earlier tint
  // rather than over the icon as loaded.
  TintDetailImage();
  MarkDirty(true);
}

void KLQtHomeBannerContentWidget::SetDetailImagePath(const base::variant::Variant* value) {
  const QString path = QString::fromUtf8(value ? value->AsCStr() : "");
  detail_icon_ = ZVQtUiUtil::GetHdpiImageSvg(this, path, QSize(kIconSide, kIconSide));
  TintDetailImage();
  MarkDirty(true);
}

// Width of the widest line-feed-separated part, plus 1 pixel of slack or 2 when the style is not
// normal. For "ab\ncdef" with advances 14 and 28 it returns 29; an empty text returns 1.
int KLQtHomeBannerContentWidget::TextWidth(const QString& text) const {
  const QFontMetrics metrics(font_);
  const int extra = font_.style() == QFont::StyleNormal ? 1 : 2;
  int widest = 0;
  for (const QString& part : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts)) {
    widest = std::max(widest, metrics.horizontalAdvance(part) + extra);
  }
  return widest;
}

int KLQtHomeBannerContentWidget::LineHeight() const {
  const QFontMetrics metrics(font_);
  int height = 0;
  // Unit 0 takes the font's line spacing, unit 1 the fixed value truncated, and unit 2 the font
  // height times the value: height 16 with value 1.5 gives 24. Other units log and use line
  // spacing, and a negative result becomes 0.
  switch (line_height_unit_) {
    case 0:
      height = metrics.lineSpacing();
      break;
    case 1:
      height = static_cast<int>(line_height_value_);
      break;
    case 2:
      height = static_cast<int>(metrics.height() * line_height_value_);
      break;
    default:
      ADV_LOG(1) << "text unit type: " << line_height_unit_ << " is unsupported.";
      height = metrics.lineSpacing();
      break;
  }
  return height < 0 ? 0 : height;
}

int KLQtHomeBannerContentWidget::LineCount(int width) const {
  const int content_width = TextWidth(content_text_);
  const int detail_width = TextWidth(detail_text_);
  int count = 1;
  // One line holds everything when content, detail and extra fit the width; otherwise the content
  // is word-split. With width 200, content 180 and detail 40, the total of 244 exceeds 200. If the
  // last of two split lines is 60 wide, then 60 + 40 + 24 = 124 fits, so the count is 2.
  if (content_width + detail_width + kDetailExtra > width) {
    QStringList lines;
    SplitContentLines(width, lines);
    if (lines.isEmpty()) {
      count = 0;
    } else {
      count = lines.size();
      if (TextWidth(lines.last()) + detail_width + kDetailExtra > width) ++count;
    }
  }
  // A max_lines_ of zero or less means no cap; the default of 1 cuts the example above to one
  // line.
  if (max_lines_ > 0 && count > max_lines_) count = max_lines_;
  return count;
}

void KLQtHomeBannerContentWidget::MeasureContent(uint32_t mode, const KLDSize& min_size,
                                                 const KLDSize& max_size,
                                                 KLDSize& out_size) {
  setMinimumSize(qRound(min_size.width), qRound(min_size.height));
  setMaximumSize(qRound(max_size.width), qRound(max_size.height));
  const double natural_width = TextWidth(content_text_) + TextWidth(detail_text_) + kDetailExtra;
  // Where min exceeds max, max wins: a natural width of 164 with bounds 0 and 120 gives 120.
  const double width = Clamp(natural_width, min_size.width, max_size.width);
  const double natural_height = ContentHeight(static_cast<int>(width));
  // Modes 0, 2 and 3 clamp the height as well, modes 1 and 4 report -1 by -1, and any other mode
  // reports the unclamped height at the clamped width.
  switch (mode) {
    case 0:
    case 2:
    case 3:
      out_size = KLDSize{width, Clamp(natural_height, min_size.height, max_size.height)};
      break;
    case 1:
    case 4:
      out_size = KLDSize{-1.0, -1.0};
      break;
    default:
      out_size = KLDSize{width, natural_height};
      break;
  }
  // The split must be redone at the width the layout finally grants, which paint reads from
  // width().
  dirty_ = true;
}

void KLQtHomeBannerContentWidget::RelayoutIfDirty() {
  if (!dirty_) return;
  dirty_ = false;
  lines_.clear();
  detail_rect_ = QRect();
  SplitContentLines(width(), lines_);
  line_count_ = LineCount(width());
}

void KLQtHomeBannerContentWidget::PaintContent(QPainter* painter) {
  RelayoutIfDirty();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setRenderHint(QPainter::TextAntialiasing, true);
  painter->setPen(content_color_);
  painter->setFont(font_);
  const int count = line_count_;
  const int line_width = width();
  const int line_height = LineHeight();
  // Centring uses integer division: a height of 30 with one 20-pixel line starts at y 5, and lines
  // taller than the widget start above 0.
  int y = (text_flags_ & Qt::AlignVCenter) ? (height() - count * line_height) / 2 : 0;
  if (count <= 0) {
    painter->restore();
    return;
  }
  for (int i = 0; i < count; ++i, y += line_height) {
    const QRect line_rect(0, y, line_width, line_height);
    if (i < count - 1) {
      // value() yields an empty string for a line that LineCount added beyond the split lines; on
      // that line only the detail is drawn, from x 0.
      painter->drawText(line_rect, text_flags_, lines_.value(i));
      continue;
    }
    const int detail_width = TextWidth(detail_text_);
    int x = 0;
    if (i < lines_.size()) {
      const int text_width = TextWidth(lines_[i]);
      const int available = line_width - detail_width - kDetailExtra;
      if (text_width <= available) {
        painter->drawText(line_rect, text_flags_, lines_[i]);
        x = text_width + kDetailGap;
      } else {
        // The last line and the one after it, which the line cap cut off, are joined and elided
        // into the room left before the detail, so the ellipsis marks hidden text. With width 200
        // and detail 40 that room is 136.
        QString joined = lines_[i];
        if (i + 1 < lines_.size()) joined += lines_[i + 1];
        const QString elided =
            QFontMetrics(font_).elidedText(joined, Qt::ElideRight, available);
        painter->drawText(QRect(0, y, available, line_height), text_flags_, elided);
        x = TextWidth(elided) + kDetailGap;
      }
    }
    painter->setPen(detail_color_);
    painter->drawText(QRect(x, y, detail_width, line_height), text_flags_, detail_text_);
    if (!detail_icon_.isNull()) {
      painter->drawPixmap(QPointF(x + detail_width, y + (line_height - kIconSide) / 2.0),
                          detail_icon_);
    }
    detail_rect_ = QRect(x, y, detail_width + kIconSide, line_height);
  }
  painter->restore();
}

void KLQtHomeBannerContentWidget::TintDetailImage() {
  if (detail_icon_.isNull() || detail_color_ == QColor(Qt::transparent) ||
      !detail_color_.isValid())
    return;
  QPixmap tint = detail_icon_;
  {
    QPainter painter(&tint);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tint.rect(), detail_color_);
  }
  QPainter painter(&detail_icon_);
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.drawPixmap(0, 0, tint);
}

void KLQtHomeBannerContentWidget::SplitContentLines(int width, QStringList& lines) const {
  KLQtTextHelper::SplitLinesByWord(content_text_, font_, width, lines);
}

bool KLQtHomeBannerContentWidget::IsInDetailArea(const QPoint& point) const {
  return detail_rect_.contains(point);
}

void KLQtHomeBannerContentWidget::MarkDirty(bool notify) {
  dirty_ = true;
  if (notify) NotifyContentUpdate();
}

int KLQtHomeBannerContentWidget::ContentHeight(int width) const {
  return LineCount(width) * LineHeight();
}

// Only a left press inside the detail area dispatches the click; every press still reaches
// QWidget's handler unless the widget was destroyed meanwhile.
void KLQtHomeBannerContentWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && IsInDetailArea(event->pos())) {
    // The click's handler may take the view, and this widget with it, down.
    QPointer<QWidget> alive(this);
    base::variant::Variant result;
    DispatchEvent(kHomeBannerContentClickEvent, base::variant::Variant(), result);
    // The QPointer is null once the widget is deleted, and calling the base handler on a deleted
    // object would be undefined behaviour.
    if (!alive) return;
  }
  QWidget::mousePressEvent(event);
}

void KLQtHomeBannerContentWidget::mouseMoveEvent(QMouseEvent* event) {
  if (IsInDetailArea(event->pos())) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  QWidget::mouseMoveEvent(event);
}

void KLQtHomeBannerContentWidget::leaveEvent(QEvent* event) {
  unsetCursor();
  QWidget::leaveEvent(event);
}

klui::NativeView* CreateHomeBannerContentWidget(klui::NativeView* parent, int index) {
  auto* widget = new KLQtHomeBannerContentWidget();
  // Without a parent, or with one that is not a Qt abstract view, the widget is returned
  // unparented and ownership stays with the caller.
  if (klui::KLQtAbstractView* qt_parent = parent ? parent->AsQtAbstractView() : nullptr) {
    qt_parent->AddSubView(widget, index);
  }
  return widget;
}

namespace {

bool __register_klui_qt_creator_of_HomeBannerContentWidget() {  // NOLINT(bugprone-reserved-identifier)
  // Returning a value lets this run as the initializer of the constant below, so the creator is
  // registered during static initialisation.
  klui::KLQtViewCustomizableFactory::Instance()->RegisterCreator(
      kHomeBannerContentViewType, CreateHomeBannerContentWidget);
  return true;
}

// Registered when the module is loaded.
[[maybe_unused]] const bool g_registered = __register_klui_qt_creator_of_HomeBannerContentWidget();

}  // namespace

}  // namespace advertisements
