// The banner's content line as a native Qt view: the content text broken
// into lines (one, as the widget is set up), the last line elided when the
// rest does not fit, then the detail text in its own colour and a 16 x 16
// icon tinted with it. A left click on the detail reaches the declarative
// view as its click event. Created by the native-view factory for every
// view of the type "advertisements.home_banner_content". UI thread only.
#ifndef ADVERTISEMENTS_HOME_BANNER_KL_QT_HOME_BANNER_CONTENT_WIDGET_H_
#define ADVERTISEMENTS_HOME_BANNER_KL_QT_HOME_BANNER_CONTENT_WIDGET_H_

#include <cstdint>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "base/variant/variant.h"
#include "klui/dimension.h"
#include "klui/kl_qt_view.h"
#include "klui/native_view.h"

class QEvent;
class QMouseEvent;
class QPainter;

namespace advertisements {

inline constexpr char kHomeBannerContentViewType[] = "advertisements.home_banner_content";
// The library's view click event.
inline constexpr long kHomeBannerContentClickEvent = 10001;

class KLQtHomeBannerContentWidget : public QWidget, public klui::KLQtView {
 public:
  KLQtHomeBannerContentWidget();
  ~KLQtHomeBannerContentWidget() override;

  void MeasureContent(uint32_t mode, const KLDSize& min_size,
                      const KLDSize& max_size, KLDSize& out_size) override;
  void PaintContent(QPainter* painter) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void SetContentText(const base::variant::Variant* value);
  void SetContentColor(const base::variant::Variant* value);
  void SetDetailText(const base::variant::Variant* value);
  void SetDetailColor(const base::variant::Variant* value);
  void SetDetailImagePath(const base::variant::Variant* value);

  void ResetFont();
  int TextWidth(const QString& text) const;
  int LineHeight() const;
  int LineCount(int width) const;
  void RelayoutIfDirty();
  void TintDetailImage();
  void SplitContentLines(int width, QStringList& lines) const;
  bool IsInDetailArea(const QPoint& point) const;
  void MarkDirty(bool notify);
  int ContentHeight(int width) const;

  QString content_text_;
  QString detail_text_;
  QStringList lines_;
  int line_count_ = 0;
  QColor content_color_;
  QColor detail_color_;
  QPixmap detail_icon_;
  int text_flags_;
  QFont font_;
  int line_height_unit_ = 1;
  double line_height_value_ = 20.0;
  int max_lines_ = 1;
  bool dirty_ = true;
  QRect detail_rect_;
};

// Makes the widget; puts it into a Qt parent view at index when there is
// one. Returns the widget's native view part.
klui::NativeView* CreateHomeBannerContentWidget(klui::NativeView* parent, int index);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_HOME_BANNER_KL_QT_HOME_BANNER_CONTENT_WIDGET_H_
