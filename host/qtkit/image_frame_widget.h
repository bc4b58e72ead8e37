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

  // A null image shows only the background.
  void SetPicture(const QImage& image, int mode, const QColor& background);
  void SetBackground(const QColor& background);
  const QPixmap& picture() const { return pixmap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The picture in its mode within area, as painter draws it.
  void DrawPicture(QPainter* painter, const QRect& area) const;
  // The picture drawn in its mode into area on a transparent image: made
  // once per picture, mode and size, and shared by the frames showing it.
  QImage Scaled(const QRect& area, qreal ratio);

  QPixmap pixmap_;
  // The decoded picture's identity: the same picture decoded once keeps it.
  qint64 picture_key_ = 0;
  int mode_ = 2;
  QColor background_ = Qt::transparent;
};

// Scaled pictures kept for all frames, newest last, and their pixel bytes.
inline constexpr int kScaledPictureEntries = 4;
inline constexpr qint64 kScaledPictureBytes = 4LL * 1024 * 1024;
struct FramePictureCacheState {
  int entries = 0;
  qint64 bytes = 0;
  int scalings = 0;
};
FramePictureCacheState FramePictureCache();

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_IMAGE_FRAME_WIDGET_H_
