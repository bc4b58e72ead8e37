/*
 * Shows one picture in a fixed-size frame widget, taken from a URL or a local path, and reports
 * each outcome. SetImageUrl sorts the address first: refused addresses and local files are
 * answered at once, while other addresses are fetched asynchronously and decoded when the body
 * arrives. Every path ends in Show, which draws the image (or an empty one) with the current mode
 * and background, tells the image-load observers, and hands a "shown" variant to the view model if
 * there is one. fetch_ holds at most one fetch, and each new request resets it first. Until
 * CreateFrame has run, Show still reports but draws nothing.
 */
#include "qtkit/qt_image_view.h"

#include <QPixmap>

#include "host/qtkit/decoded_picture_cache.h"
#include "host/qtkit/image_fetch.h"
#include "host/qtkit/image_frame_widget.h"
#include "host/framework/image_view_model.h"
#include "host/qtkit/local_source.h"
#include "host/qtkit/widget_kit_observers.h"
#include "qtkit/qt_string_utils.h"

QtImageView::QtImageView(int width, int height)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0) {}

QtImageView::~QtImageView() = default;

QWidget* QtImageView::CreateFrame(QWidget* parent, base::variant::Variant*) {
  auto* frame = new host::qtkit::ImageFrameWidget(parent);
  frame->setObjectName(QStringLiteral("QtImageView"));
  frame->setFixedSize(width_, height_);
  image_widget_ = frame;
  return frame;
}

void QtImageView::SetImageUrl(const QString& url, int mode,
                              bool keep_while_loading,
                              const QColor& background) {
  // Any fetch still running for an earlier address is destroyed before mode and background change.
  fetch_.reset();
  mode_ = mode;
  background_ = background;
  const host::qtkit::Source source = host::qtkit::ClassifySource(url);
  // A refused address is reported as a failure with the reason "refused", and nothing is fetched.
  if (source.kind == host::qtkit::Source::kRefused) {
    Show(url, QImage(), false, QStringLiteral("refused"));
    return;
  }
  if (source.kind == host::qtkit::Source::kLocal) {
    QString failure;
    // Local files decode synchronously; a null image counts as failure, with the reason the
    // decoder wrote.
    const QImage image = host::qtkit::DecodeImageFileOnce(source.path, &failure);
    Show(url, image, !image.isNull(), failure);
    return;
  }
  // Without keep_while_loading the frame goes blank during the fetch; with it, the previous
  // picture stays until the result arrives.
  if (!keep_while_loading) Clear();
  fetch_ = std::make_unique<host::qtkit::ImageFetch>(
      source.url, [this, url](bool ok, const QByteArray& body,
                              const QString& failure) {
        // Ends the fetch that called: nothing of it is used afterwards.
        std::unique_ptr<host::qtkit::ImageFetch> done = std::move(fetch_);
        if (!ok) {
          Show(url, QImage(), false, failure);
          return;
        }
        QString decode_failure;
        // A body that does not decode is reported as a failure with the decoder's reason.
        const QImage image = host::qtkit::DecodeImage(body, &decode_failure);
        Show(url, image, !image.isNull(), decode_failure);
      });
  // Started only once it is stored in fetch_, so the callback, whenever it runs, finds the fetch
  // there to release.
  fetch_->Start();
}

void QtImageView::SetImagePath(const QString& path, int mode,
                               const QColor& background) {
  fetch_.reset();
  mode_ = mode;
  background_ = background;
  const host::qtkit::Source source = host::qtkit::ClassifyLocalPath(path);
  // Only local paths are accepted here; any other classification is reported as refused, and
  // nothing is fetched.
  if (source.kind != host::qtkit::Source::kLocal) {
    Show(path, QImage(), false, QStringLiteral("refused"));
    return;
  }
  QString failure;
  const QImage image = host::qtkit::DecodeImageFileOnce(source.path, &failure);
  Show(path, image, !image.isNull(), failure);
}

void QtImageView::Show(const QString& source, const QImage& image, bool ok,
                       const QString& failure) {
  // Only a success records the source; a failure leaves shown_source_ empty.
  shown_source_ = ok ? source : QString();
  if (auto* frame =
          static_cast<host::qtkit::ImageFrameWidget*>(image_widget_.data())) {
    frame->SetPicture(image, mode_, background_);
  }
  host::qtkit::ImageLoad load;
  load.source = QTStringUtils::QStr2StdStr(source);
  load.ok = ok;
  // On success load.failure keeps its default, even if a reason string was passed.
  if (!ok) load.failure = QTStringUtils::QStr2StdStr(failure);
  base::variant::Variant shown;
  shown.Set("source", load.source);
  shown.Set("ok", load.ok);
  shown.Set("failure", load.failure);
  // Observers hear of the load before the view model receives the shown action.
  host::qtkit::ImageLoadObservers().Notify(load);
  if (framework::StatefulViewModel* vm = view_model())
    vm->Handle(host::kImageViewActionShown, &shown);
}

void QtImageView::Clear() {
  // Blanks the frame and forgets the source without telling observers or the view model; mode and
  // background stay.
  shown_source_.clear();
  if (auto* frame =
          static_cast<host::qtkit::ImageFrameWidget*>(image_widget_.data())) {
    frame->SetPicture(QImage(), mode_, background_);
  }
}
