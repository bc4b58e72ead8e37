// The image view's frame: one picture drawn over a background in a display
// mode.
#ifndef HOST_QTKIT_IMAGE_FRAME_WIDGET_H_
#define HOST_QTKIT_IMAGE_FRAME_WIDGET_H_

#include <QColor>
#include <QPixmap>
#include <QWidget>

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
  QPixmap pixmap_;
  int mode_ = 2;
  QColor background_ = Qt::transparent;
};

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_IMAGE_FRAME_WIDGET_H_
