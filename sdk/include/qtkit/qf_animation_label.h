// The kit's label for animated pictures: plays a movie file a given number
// of times; clickable like QFLabel.
#ifndef QTKIT_QF_ANIMATION_LABEL_H_
#define QTKIT_QF_ANIMATION_LABEL_H_

#include <QPointer>
#include <QString>

#include "qtkit/qf_label.h"

class QMovie;

class QFAnimationLabel : public QFLabel {
 public:
  // What kind of material a movie holds; the picture's own bytes decide
  // when they disagree.
  enum MovieFmt {
    kMovieFmtUnknown = 0,
    kMovieFmtGif = 1,
    // PNG and APNG.
    kMovieFmtPng = 2,
  };

  explicit QFAnimationLabel(QWidget* parent = nullptr);
  ~QFAnimationLabel() override;

  // Prepares the movie at path (a local file or a ":/" or "qrc:" resource)
  // without starting it. speed_percent: playing speed, -1 (or any value not
  // above 0) for the file's own. fallback_image: a still picture shown
  // instead when the movie cannot be played; empty leaves the label empty.
  // False when the movie cannot be played (missing, not a picture, larger
  // than the kit decodes).
  bool SetMovieFile(const QString& path, MovieFmt format, int speed_percent,
                    const QString& fallback_image);
  // How often the movie plays before it rests on its last frame (or on the
  // frame it went back to, when it started over before its last); 0 or
  // less plays it as often as the file says.
  void SetMovieLoopCount(int count);
  // Plays the prepared movie from its first frame; nothing without one.
  void startAnimation();
  void stopAnimation();
  bool isAnimationRunning() const;
  // The prepared movie, or null.
  QMovie* animation_movie() const { return movie_; }

 private:
  void OnFrameChanged(int frame);

  QPointer<QMovie> movie_;
  int loop_count_ = 0;
  int loops_played_ = 0;
  int last_frame_ = -1;
};

#endif  // QTKIT_QF_ANIMATION_LABEL_H_
