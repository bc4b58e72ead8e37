#include "host/qtkit/image_fetch.h"

#include <QTimer>

#include "host/common/download_control.h"
#include "host/common/http_fetch.h"
#include "host/common/run_observer.h"
#include "host/qtkit/local_source.h"

namespace host {
namespace qtkit {

ImageFetch::ImageFetch(const QUrl& url, EndCallback on_end)
    : context_(std::make_unique<QObject>()), on_end_(std::move(on_end)) {
  fetch_ = std::make_unique<download::HttpFetch>(
      url, [this](const QByteArray& bytes) { body_ += bytes; },
      [this](int32_t code) {
        if (fetch_->passed_limit()) {
          End(false, QStringLiteral("too large"));
        } else if (code == download::kDownloadOk) {
          End(true, QString());
        } else if (code == download::kDownloadHttpError) {
          End(false, QStringLiteral("http status"));
        } else if (code == download::kDownloadTimedOut) {
          End(false, QStringLiteral("timed out"));
        } else {
          End(false, QStringLiteral("network"));
        }
      });
  // The connection ends there: a server that sends without end is not read
  // on until the time runs out.
  fetch_->LimitBody(kMaxFetchBytes);
}

ImageFetch::~ImageFetch() = default;

void ImageFetch::Start() { fetch_->Start(); }

void ImageFetch::End(bool ok, const QString& failure) {
  if (ended_) return;
  ended_ = true;
  // The fetch must not be destroyed inside its own callback, and the owner
  // may destroy this object in on_end_: tell it from a later turn.
  QTimer::singleShot(0, context_.get(), [this, ok, failure] {
    EndCallback on_end = std::move(on_end_);
    const QByteArray body = std::move(body_);
    if (!on_end) return;
    const ScopedRun run(RunObserver::Source::kPostedTask, on_end.target_type());
    on_end(ok, body, failure);
  });
}

}  // namespace qtkit
}  // namespace host
