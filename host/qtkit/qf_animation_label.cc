#include "qtkit/qf_animation_label.h"

#include <QBuffer>
#include <QByteArray>
#include <QMovie>

#include "host/qtkit/local_source.h"
#include "qtkit/zv_qt_ui_util.h"

QFAnimationLabel::QFAnimationLabel(QWidget* parent) : QFLabel(parent) {}

QFAnimationLabel::~QFAnimationLabel() {
  if (movie_) movie_->stop();
}

// The format the caller names is not needed: the content names the reader.
bool QFAnimationLabel::SetMovieFile(const QString& path, MovieFmt,
                                    int speed_percent,
                                    const QString& fallback_image) {
  if (movie_) {
    movie_->stop();
    if (movie() == movie_) setMovie(nullptr);
    movie_->deleteLater();
    movie_.clear();
  }
  loops_played_ = 0;
  last_frame_ = -1;
  const host::qtkit::Source source = host::qtkit::ClassifyLocalPath(path);
  QByteArray format;
  QByteArray bytes;
  if (source.kind == host::qtkit::Source::kLocal) {
    host::qtkit::OpenedPicture picture;
    // A movie larger than the bounds would be decoded frame by frame in full.
    if (picture.OpenFile(source.path, nullptr) && picture.WithinBounds(nullptr)) {
      bytes = picture.vetted().bytes;
      format = picture.vetted().format;
    }
  }
  // The movie plays the bytes that were looked at, never the path again,
  // which might name other content by then. A buffer, not the file: a movie
  // starting over on a device without a file name rewinds that device,
  // where on a file it builds a reader of its own that it frees under the
  // next start.
  if (!format.isEmpty()) {
    auto* buffer = new QBuffer;
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto* movie = new QMovie(buffer, format, this);
    buffer->setParent(movie);
    if (movie->isValid()) {
      if (speed_percent > 0) movie->setSpeed(speed_percent);
      connect(movie, &QMovie::frameChanged, this,
              [this](int frame) { OnFrameChanged(frame); });
      movie_ = movie;
      setMovie(movie);
      return true;
    }
    delete movie;
  }
  clear();
  if (!fallback_image.isEmpty())
    setPixmap(ZVQtUiUtil::GetHdpiImage(this, fallback_image));
  return false;
}

void QFAnimationLabel::SetMovieLoopCount(int count) { loop_count_ = count; }

void QFAnimationLabel::startAnimation() {
  if (!movie_) return;
  // A picture set since belongs to the label now.
  if (movie() != movie_) return;
  loops_played_ = 0;
  last_frame_ = -1;
  movie_->stop();
  movie_->start();
}

void QFAnimationLabel::stopAnimation() {
  if (movie_) movie_->stop();
}

bool QFAnimationLabel::isAnimationRunning() const {
  return movie_ && movie_->state() == QMovie::Running;
}

void QFAnimationLabel::OnFrameChanged(int frame) {
  if (!movie_) return;
  // A still picture set on the label ends the movie it replaced.
  if (movie() != movie_) {
    movie_->stop();
    return;
  }
  if (loop_count_ <= 0) return;
  // A loop ends at its last counted frame, or else where the movie goes
  // back: Qt starts over at a frame it counts but cannot decode, and a
  // movie of unknown length has no last frame.
  const int frames = movie_->frameCount();
  const bool at_last = frames > 0 && frame == frames - 1;
  const bool went_back = last_frame_ >= 0 && frame <= last_frame_ &&
                         !(frames > 0 && last_frame_ == frames - 1);
  last_frame_ = frame;
  const int loops_ended = (went_back ? 1 : 0) + (at_last ? 1 : 0);
  if (loops_ended == 0) return;
  loops_played_ += loops_ended;
  if (loops_played_ >= loop_count_) movie_->setPaused(true);
}
