// The image view's frame: one picture drawn over a background in a display
// mode.
#ifndef HOST_QTKIT_IMAGE_FRAME_WIDGET_H_
#define HOST_QTKIT_IMAGE_FRAME_WIDGET_H_

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

class QPainter;

namespace host {
namespace qtkit {

class ImageFrameWidget : public QWidget {
 public:
  explicit ImageFrameWidget(QWidget* parent);

  void SetPicture(const QPixmap& pixmap, int mode, const QColor& background);
  void SetBackground(const QColor& background);
  const QPixmap& picture() const { return pixmap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The picture in its mode within area, as painter draws it.
  void DrawPicture(QPainter* painter, const QRect& area) const;
  // The picture scaled into area once, on a transparent image, for as long
  // as the picture, its mode and the area's size stay.
  const QImage& Scaled(const QRect& area, qreal ratio);

  QPixmap pixmap_;
  int mode_ = 2;
  QColor background_ = Qt::transparent;
  QImage scaled_;
  qint64 scaled_key_ = 0;
  int scaled_mode_ = -1;
};

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_IMAGE_FRAME_WIDGET_H_
