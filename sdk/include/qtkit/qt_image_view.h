// The host's image view: a fixed-size area that shows one picture over a
// background, from a local path, a resource or a loopback address.
#ifndef QTKIT_QT_IMAGE_VIEW_H_
#define QTKIT_QT_IMAGE_VIEW_H_

#include <memory>

#include <QColor>
#include <QPointer>
#include <QString>

#include "qtkit/app_qt_view.h"

class QImage;
class QPixmap;
namespace host {
namespace qtkit {
class ImageFetch;
}  // namespace qtkit
}  // namespace host

class QtImageView : public AppQTView {
 public:
  // How the picture fills the area; any other value draws as kFit.
  enum DisplayMode {
    kOriginal = 0,  // own size, centred, cut at the edges
    kStretch = 1,   // the whole area, proportions lost
    kFit = 2,       // inside the area, proportions kept
    kFill = 4,      // covers the area, proportions kept, centred and cut
  };

  QtImageView(int width, int height);
  ~QtImageView() override;

  QWidget* CreateFrame(QWidget* parent, base::variant::Variant* params) override;

  // url: a local path, a file: address, a ":/" or "qrc:" resource, or an
  // http or https address of a loopback host, which arrives later. Any
  // other address shows no picture, at once and without a name lookup.
  // keep_while_loading: the previous picture stays until the new one is
  // there; otherwise it goes at once.
  void SetImageUrl(const QString& url, int mode, bool keep_while_loading,
                   const QColor& background);
  // A local path or a resource, shown now.
  void SetImagePath(const QString& path, int mode, const QColor& background);

  // What the view shows now: the source of its picture (empty when none).
  QString shown_source() const { return shown_source_; }

 private:
  void Show(const QString& source, const QImage& image, bool ok,
            const QString& failure);
  void Clear();

  int width_;
  int height_;
  int mode_ = kFit;
  QColor background_ = Qt::transparent;
  QString shown_source_;
  QPointer<QWidget> image_widget_;
  std::unique_ptr<host::qtkit::ImageFetch> fetch_;
};

#endif  // QTKIT_QT_IMAGE_VIEW_H_
