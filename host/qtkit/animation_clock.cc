#include "host/qtkit/animation_clock.h"

#include <algorithm>

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>

namespace host {
namespace qtkit {

class ManualAnimationClock::Driver : public QAnimationDriver {
 public:
  Driver() {
    QObject::connect(this, &QAnimationDriver::started,
                     [this] { started_at_ = now_; });
  }

  // Real frames move nothing; only the test's steps do.
  void advance() override {}
  // Qt reads the driver's time from its latest start on.
  qint64 elapsed() const override { return now_ - started_at_; }
  qint64 now() const { return now_; }

  void Step(qint64 ms) {
    // Qt takes a started animation into its running set through two queued
    // calls, the second posted by the first, and only then starts the
    // driver; without them the step would not move that animation yet.
    for (int hop = 0; hop < 2; ++hop)
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    now_ += ms;
    // Qt stops the driver while no animation runs; advanced then, it would
    // start again with nothing to run and count the idle time as running.
    if (isRunning()) advanceAnimation();
  }

 private:
  qint64 now_ = 0;
  qint64 started_at_ = 0;
};

ManualAnimationClock::ManualAnimationClock() : driver_(new Driver) {
  driver_->install();
}

ManualAnimationClock::~ManualAnimationClock() { driver_->uninstall(); }

void ManualAnimationClock::Advance(int64_t ms) {
  constexpr int64_t kFrameMs = 16;
  while (ms > 0) {
    const int64_t step = std::min(ms, kFrameMs);
    driver_->Step(step);
    ms -= step;
  }
}

int64_t ManualAnimationClock::now_ms() const { return driver_->now(); }

}  // namespace qtkit
}  // namespace host
